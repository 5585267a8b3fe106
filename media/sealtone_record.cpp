/*
 * Turns one verified CSealtoneMark into record state. Load copies the mark's certificate chain
 * into a new item and sets that item's audio flag. It then walks the entries and stores each
 * inactive entry whose first code is 2 as the text of the field its third code names. A second
 * code of 1 marks UTF-8 text, which is converted before storage. Field flags are set only on the
 * item made from this mark, so a mark with no chain to copy sets none.
 */
#include "media/sealtone_record.h"

#include "media/sealtone_mark.h"
#include "media/track_text.h"

namespace media {

namespace {

constexpr uint16_t kTextEntryCode = 2;
constexpr uint16_t kUtf8Code = 1;

// The field a text entry's third code names; -1 for none.
int FieldOfTextCode(uint16_t code) {
  // Text codes follow their own order, not SealtoneField's: code 2 is album (index 2) but code 4
  // is artist (index 1).
  switch (code) {
    case 1: return kSealtoneTitle;
    case 2: return kSealtoneAlbum;
    case 3: return kSealtoneCopyright;
    case 4: return kSealtoneArtist;
    case 5: return kSealtoneRecordLabel;
    case 6: return kSealtoneArtistSite;
    default: return -1;
  }
}

}  // namespace

const char* SealtoneFlagLabel(int index) {
  static const char* const kLabels[kSealtoneFlagCount] = {"Song Title",   "Artist",      "Album Title", "Copyright",
                                                          "Record Label", "Artist Site", "Audio Data"};
  // Any index outside 0..6 gives null rather than reading past the table.
  return index >= 0 && index < kSealtoneFlagCount ? kLabels[index] : nullptr;
}

int SealtoneCodeToStreamCode(int code) { return code >= 1 && code <= 7 ? code : 8; }

void CSealtoneCertItem::SetValidated(int index, bool value) {
  if (index >= 0 && index < kSealtoneFlagCount) m_validated[index] = value ? 1 : 0;
}

bool CSealtoneCertItem::IsValidated(int index) const {
  return index >= 0 && index < kSealtoneFlagCount && m_validated[index] != 0;
}

int CSealtoneRecord::Load(const CSealtoneMark& mark, bool audioValidated) {
  CSealtoneCertItem* item = nullptr;
  // When the chain copies as null, no item is added and item stays null, so the mark's texts are
  // still stored but no flag records them.
  if (std::unique_ptr<CSealtoneCertChain> chain = mark.CopyCertChain()) {
    m_items.push_back(std::make_unique<CSealtoneCertItem>(std::move(chain)));
    item = m_items.back().get();
    item->SetValidated(kSealtoneAudioData, audioValidated);
  }
  for (int i = 0; i < mark.GetEntryCount(); ++i) {
    uint16_t first = 0, second = 0, third = 0;
    // Active entries describe audio, so only inactive entries with the text code carry texts; the
    // fourth code is not needed and null is passed for it.
    if (mark.IsEntryActive(i) || !mark.GetEntryCodes(i, &first, &second, &third, nullptr) || first != kTextEntryCode)
      continue;
    const int field = FieldOfTextCode(third);
    if (field < 0) continue;
    size_t length = 0;
    const uint8_t* body = mark.GetEntryData(i, &length);
    std::string text(reinterpret_cast<const char*>(body), length);
    if (second == kUtf8Code) text = Utf8ToAnsi(text);
    // The text is kept as a zero-terminated string: a zero byte inside it ends it.
    text.resize(std::char_traits<char>::length(text.c_str()));
    // Assigning replaces any text an earlier Load stored for this field, so the last mark loaded
    // wins.
    m_texts[field] = std::move(text);
    if (item) item->SetValidated(field, true);
  }
  return 1;
}

const CSealtoneCertItem* CSealtoneRecord::GetCert(int i) const {
  return i >= 0 && static_cast<size_t>(i) < m_items.size() ? m_items[static_cast<size_t>(i)].get() : nullptr;
}

const char* CSealtoneRecord::GetText(int field) const {
  // kSealtoneAudioData (6) is outside the text range and gives null, as does a field no mark
  // carried.
  if (field < 0 || field >= kSealtoneTextCount || !m_texts[field]) return nullptr;
  return m_texts[field]->c_str();
}

}  // namespace media
