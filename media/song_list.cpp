/*
 * Keeps a song list as two parallel arrays, packed entry texts and their u16 lengths, plus
 * m_count, the number of entries inside the list; the arrays may hold more elements than that.
 * Inserts, replacements and removals go through InsertText, InsertTexts, ReplaceText or the
 * removers, which change both arrays and the count together. Records are packed and unpacked under
 * the list's current m_version. Local entries are built from a file path by BuildEntryFromFile
 * after the "local|" prefix.
 */
#include "media/song_list.h"

#include <algorithm>
#include <optional>

#include "foundation/url_scheme.h"

namespace media {
namespace {

const std::string kEmptyText;

// Clamps at 65535 because the length array holds u16 values.
uint16_t LengthOf(const std::string& text) {
  // Every field of an entry has a fixed capacity, so entry texts stay far below this.
  return static_cast<uint16_t>(std::min<size_t>(text.size(), UINT16_MAX));
}

}  // namespace

// A new list starts with 100 empty elements in each array but a count of 0, so every index-checked
// accessor treats them as outside the list.
CSongList::CSongList() { Reset(kNewListSize); }

CSongList::CSongList(const CSongList& other) {
  // A source with count 0 leaves every member at its default: no elements, the current version and
  // no extension.
  if (other.m_count > 0) Copy(other);
}

void CSongList::Copy(const CSongList& other) {
  // Reset sizes both arrays to the source count, so elements the source holds past its count are
  // not copied.
  Reset(other.m_count);
  m_path = other.m_path;
  m_name = other.m_name;
  m_count = other.m_count;
  m_version = other.m_version;
  m_extensionValue = other.m_extensionValue;
  m_extensionText = other.m_extensionText;
  for (int i = 0; i < m_count; ++i) {
    const size_t at = static_cast<size_t>(i);
    // Going through the accessors gives an empty text or length 0 wherever the source arrays are
    // shorter than its count.
    m_Entry[at] = other.GetEntryText(i);
    m_EntryLen[at] = other.GetEntryLength(i);
  }
}

void CSongList::Reset(int n) {
  const size_t size = static_cast<size_t>(std::max(n, 0));
  m_count = 0;
  m_name.clear();
  m_path.clear();
  m_Entry.assign(size, std::string());
  m_EntryLen.assign(size, 0);
}

void CSongList::RemoveAll() {
  m_Entry.clear();
  m_EntryLen.clear();
  m_count = 0;
}

int CSongList::SetName(const std::string& name) {
  m_name = name;
  return 1;
}

uint16_t CSongList::GetEntryLength(int index) const {
  // Bounded by the array size rather than the count, so lengths past the count stay readable.
  return index >= 0 && static_cast<size_t>(index) < m_EntryLen.size() ? m_EntryLen[static_cast<size_t>(index)] : 0;
}

const std::string& CSongList::GetEntryText(int index) const {
  return IsValidIndex(index) ? m_Entry[static_cast<size_t>(index)] : kEmptyText;
}

bool CSongList::IsSameAs(const CSongList& other) const {
  if (m_count != other.m_count) return false;
  for (int i = 0; i < m_count; ++i) {
    songlist_entry mine, theirs;
    GetEntry(i, mine);
    other.GetEntry(i, theirs);
    // An entry that is local on either side is skipped, so lists that differ only in local entries
    // compare equal.
    if (mine.kind == kEntryLocal || theirs.kind == kEntryLocal) continue;
    if (GetEntryText(i) != other.GetEntryText(i)) return false;
  }
  return true;
}

bool CSongList::HasRemoteEntries() const {
  for (int i = 0; i < m_count; ++i) {
    songlist_entry record;
    GetEntry(i, record);
    if (record.kind == kEntryRemote) return true;
  }
  return false;
}

void CSongList::InsertText(int index, std::string text) {
  const size_t at = static_cast<size_t>(index);
  // Pads either array with empty elements up to index, so the insert position exists even when an
  // array is shorter than the count.
  if (m_Entry.size() < at) m_Entry.resize(at);
  if (m_EntryLen.size() < at) m_EntryLen.resize(at);
  m_EntryLen.insert(m_EntryLen.begin() + static_cast<ptrdiff_t>(at), LengthOf(text));
  m_Entry.insert(m_Entry.begin() + static_cast<ptrdiff_t>(at), std::move(text));
  ++m_count;
}

// All lengths are computed first, then each array takes its range in one insert, so existing
// elements shift once rather than once per text.
void CSongList::InsertTexts(int index, std::vector<std::string> texts) {
  const size_t at = static_cast<size_t>(index);
  if (m_Entry.size() < at) m_Entry.resize(at);
  if (m_EntryLen.size() < at) m_EntryLen.resize(at);
  std::vector<uint16_t> lengths;
  lengths.reserve(texts.size());
  for (const std::string& text : texts) lengths.push_back(LengthOf(text));
  m_EntryLen.insert(m_EntryLen.begin() + static_cast<ptrdiff_t>(at), lengths.begin(), lengths.end());
  m_Entry.insert(m_Entry.begin() + static_cast<ptrdiff_t>(at), std::make_move_iterator(texts.begin()),
                 std::make_move_iterator(texts.end()));
  m_count += static_cast<int>(texts.size());
}

void CSongList::ReplaceText(int index, std::string text) {
  // The index equal to the count appends; any other index overwrites the element in place in both
  // arrays.
  if (index == m_count) {
    InsertText(index, std::move(text));
    return;
  }
  const size_t at = static_cast<size_t>(index);
  m_EntryLen[at] = LengthOf(text);
  m_Entry[at] = std::move(text);
}

int CSongList::InsertEntryText(int index, std::string text) {
  if (index < 0 || index > m_count) return 1;
  InsertText(index, std::move(text));
  return 0;
}

int CSongList::SetEntryText(int index, std::string text) {
  if (index < 0 || index > m_count) return 1;
  ReplaceText(index, std::move(text));
  return 0;
}

int CSongList::InsertEntry(int index, const songlist_entry* record) {
  if (record == nullptr || index < 0 || index > m_count) return 1;
  InsertText(index, PackSongListEntry(*record, m_version));
  return 0;
}

std::optional<std::string> CSongList::LocalEntryText(const std::string& path) const {
  // The prefixed text is returned only when BuildEntryFromFile gives 1; any other result gives
  // nothing.
  std::string text = "local|";
  if (BuildEntryFromFile(path, text) != 1) return std::nullopt;
  return text;
}

int CSongList::InsertPath(int index, const std::string& path) {
  if (path.empty() || index < 0 || index > m_count) return 1;
  // A path with any URL scheme is refused here with 1, whereas SetPath accepts one with 0 and
  // leaves the list unchanged.
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return 1;
  std::optional<std::string> text = LocalEntryText(path);
  if (!text) return 1;
  InsertText(index, std::move(*text));
  return 0;
}

int CSongList::FindEntry(const songlist_entry& record) {
  for (int i = 0; i < m_count; ++i) {
    songlist_entry candidate;
    GetEntry(i, candidate);
    if (candidate == record) return i;
  }
  return -1;
}

int CSongList::SetEntry(int index, const songlist_entry* record) {
  if (record == nullptr || index < 0 || index > m_count) return 1;
  ReplaceText(index, PackSongListEntry(*record, m_version));
  return 0;
}

int CSongList::SetPath(int index, const std::string& path) {
  if (path.empty() || index < 0 || index > m_count) return 1;
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return 0;
  std::optional<std::string> text = LocalEntryText(path);
  if (!text) return 1;
  ReplaceText(index, std::move(*text));
  return 0;
}

int CSongList::RemoveEntry(int index) {
  if (!IsValidIndex(index)) return 1;
  const auto at = static_cast<ptrdiff_t>(index);
  m_Entry.erase(m_Entry.begin() + at);
  // The length array can be shorter than the text array, so it is erased only when it holds this
  // index.
  if (static_cast<size_t>(index) < m_EntryLen.size()) m_EntryLen.erase(m_EntryLen.begin() + at);
  --m_count;
  return 0;
}

// Example: count 5 and ascending {1,3}: 0 stays, 1 is skipped, 2 moves to 1, 3 is skipped, 4 moves
// to 2; kept is 3, and the result is 2.
int CSongList::RemoveEntries(const std::vector<int>& ascending) {
  size_t next = 0;  // the next index of `ascending` to drop
  size_t kept = 0;
  const size_t count = static_cast<size_t>(m_count);
  // Lengths are padded to the count so the moves below can index them.
  if (m_EntryLen.size() < count) m_EntryLen.resize(count);
  for (size_t i = 0; i < count; ++i) {
    while (next < ascending.size() && ascending[next] < static_cast<int>(i)) ++next;
    if (next < ascending.size() && ascending[next] == static_cast<int>(i)) continue;
    if (kept != i) {
      m_Entry[kept] = std::move(m_Entry[i]);
      m_EntryLen[kept] = m_EntryLen[i];
    }
    ++kept;
  }
  const size_t removed = count - kept;
  // Erasing kept..count shifts any elements held past the count down to follow the kept entries.
  m_Entry.erase(m_Entry.begin() + static_cast<ptrdiff_t>(kept), m_Entry.begin() + static_cast<ptrdiff_t>(count));
  m_EntryLen.erase(m_EntryLen.begin() + static_cast<ptrdiff_t>(kept), m_EntryLen.begin() + static_cast<ptrdiff_t>(count));
  m_count = static_cast<int>(kept);
  return static_cast<int>(removed);
}

// Outside the list the result is 0 and record is left untouched.
int CSongList::GetEntry(int index, songlist_entry& record) const {
  if (!IsValidIndex(index)) return 0;
  return UnpackSongListEntry(m_Entry[static_cast<size_t>(index)], m_version, record);
}

}  // namespace media
