#include "media/song_list_entry.h"

#include "media/text_field.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

namespace media {

static_assert(std::has_unique_object_representations_v<songlist_entry>,
              "records are compared byte by byte, so they must have no padding");

bool songlist_entry::operator==(const songlist_entry& other) const {
  return std::memcmp(this, &other, sizeof(*this)) == 0;
}

namespace {

// The decimal value at the front of text, as the entry writers print it; 0 without digits.
int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = INT64_C(0x80000000);  // saturates: no field holds more
  }
  return negative ? -value : value;
}

int32_t ToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Walks an entry text field by field.
class EntryReader {
 public:
  explicit EntryReader(std::string_view text) : m_text(text) {}

  // The text up to the next "|"; the position moves past the bar. Nothing when no bar follows.
  std::optional<std::string_view> UpToBar() {
    if (m_pos > m_text.size()) return std::nullopt;
    const size_t bar = m_text.find('|', m_pos);
    if (bar == std::string_view::npos) return std::nullopt;
    std::string_view part = m_text.substr(m_pos, bar - m_pos);
    m_pos = bar + 1;
    return part;
  }

  // The text up to the next "|" or the end of the text.
  std::string_view UpToBarOrEnd() {
    if (m_pos >= m_text.size()) return {};
    if (std::optional<std::string_view> part = UpToBar()) return *part;
    std::string_view rest = m_text.substr(m_pos);
    m_pos = m_text.size();
    return rest;
  }

  std::optional<int64_t> Number() {
    std::optional<std::string_view> digits = UpToBar();
    if (!digits) return std::nullopt;
    return LeadingNumber(*digits);
  }

  // A length-prefixed text field copied into its record field; false ends the unpacking. An
  // earlier build's Windows-1252 text is read into the code page, cut at a whole character
  // should it no longer fit.
  template <size_t N>
  bool Field(char (&field)[N]) {
    const std::optional<std::string_view> bytes = Bytes(N);
    if (!bytes) return false;
    SetFieldText(field, platform::StoredTextToAnsi(*bytes));
    return true;
  }

  // The bytes of a text field as stored, moving past them.
  template <size_t N>
  std::optional<std::string_view> StoredField(const char (&)[N]) {
    return Bytes(N);
  }

  // A field of bytes that are no text (the blob), copied as they are.
  template <size_t N>
  bool RawField(char (&field)[N]) {
    const std::optional<std::string_view> bytes = Bytes(N);
    if (!bytes) return false;
    std::memcpy(field, bytes->data(), bytes->size());
    field[bytes->size()] = '\0';
    return true;
  }

 private:
  // The bytes of the next length-prefixed field, moving past them and their closing bar.
  std::optional<std::string_view> Bytes(size_t capacity) {
    const std::optional<int64_t> length = Number();
    if (!length || *length <= 0) return std::nullopt;
    const size_t n = static_cast<size_t>(*length);
    if (n >= capacity || n > m_text.size() - m_pos) return std::nullopt;
    const std::string_view bytes = m_text.substr(m_pos, n);
    m_pos += n + 1;
    return bytes;
  }

  std::string_view m_text;
  size_t m_pos = 0;
};

}  // namespace

int UnpackSongListEntry(std::string_view text, int version, songlist_entry& record) {
  std::memset(&record, 0, sizeof(record));
  if (text.empty()) return 0;
  EntryReader reader(text);
  const std::string_view kind = text.substr(0, text.find('|'));
  record.kind = kind == "remote" ? kEntryRemote : kEntryLocal;
  if (!reader.UpToBar()) return 0;
  if (!reader.Field(record.path) || !reader.Field(record.title) || !reader.Field(record.artist) ||
      !reader.Field(record.album)) {
    return 0;
  }
  const std::optional<int64_t> duration = reader.Number();
  if (!duration) return 0;
  record.duration = ToInt32(*duration);
  if (!reader.Field(record.genre) || !reader.Field(record.action)) return 0;
  if (version == 4) {
    if (!reader.Field(record.volume_name)) return 0;
  } else {
    SetFieldText(record.volume_name, kVolumeNameUnknown);
  }
  if (version == 5 && !reader.Field(record.extra)) return 0;
  const int64_t blobCount = LeadingNumber(reader.UpToBarOrEnd());
  record.blob_count = static_cast<uint32_t>(ToInt32(blobCount));
  if (blobCount != 0 && !reader.RawField(record.blob)) return 0;
  return 1;
}

std::optional<std::string_view> StoredEntryPath(std::string_view text) {
  EntryReader reader(text);
  if (!reader.UpToBar()) return std::nullopt;
  return reader.StoredField(songlist_entry{}.path);
}

void AppendEntryField(std::string& text, std::string_view field) {
  text += std::to_string(field.size());
  text += '|';
  text += field;
  text += '|';
}

void AppendEntryNumber(std::string& text, int64_t number) {
  text += std::to_string(number);
  text += '|';
}

void AppendVersionField(std::string& text, int version, std::string_view volumeName, std::string_view extra) {
  if (version == 4) AppendEntryField(text, volumeName);
  if (version == 5) AppendEntryField(text, extra.empty() ? kEmptyExtra : extra);
}

std::string PackSongListEntry(const songlist_entry& record, int version) {
  std::string text = record.kind == kEntryRemote ? "remote|" : "local|";
  AppendEntryField(text, FieldText(record.path));
  AppendEntryField(text, FieldText(record.title));
  AppendEntryField(text, FieldText(record.artist));
  AppendEntryField(text, FieldText(record.album));
  AppendEntryNumber(text, record.duration);
  AppendEntryField(text, FieldText(record.genre));
  AppendEntryField(text, FieldText(record.action));
  AppendVersionField(text, version, FieldText(record.volume_name), FieldText(record.extra));
  AppendEntryNumber(text, static_cast<int32_t>(record.blob_count));
  AppendEntryField(text, record.blob_count != 0 ? FieldText(record.blob) : std::string_view());
  text += '0';
  return text;
}

}  // namespace media

