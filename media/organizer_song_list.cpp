/*
 * Extends the base song list so that a path the base could not read becomes a bare entry: "local|"
 * followed by the path. It also adds finders and removals on top of the base's entry access.
 * GetEntryKind splits an entry's text at its first bar; FindByRecord and FindByName use that quick
 * parse, while FindByPath uses the base's GetEntry. Every removal goes through RemoveAndSave,
 * which saves the list only after RemoveEntry succeeds. Some removals subtract the entry's
 * duration from m_totalTime, which RecomputeTotalTime rebuilds from every entry.
 */
#include "media/organizer_song_list.h"

#include "foundation/url_scheme.h"
#include "media/text_field.h"
#include "platform/ascii_case.h"

namespace media {
namespace {

constexpr std::string_view kBareLocal = "local|";

}  // namespace

int COrganizerSongList::SetPath(int index, const std::string& path) {
  const int result = CSongList::SetPath(index, path);
  // The base's answer stands when it is 0, when the path is empty, or when the index lies outside
  // 0..GetCount() (GetCount() itself passes). Otherwise the entry's text becomes the bare form,
  // and SetEntryText's answer is returned.
  if (result == 0 || path.empty() || index < 0 || index > GetCount()) return result;
  return SetEntryText(index, std::string(kBareLocal) + path);
}

int COrganizerSongList::InsertPath(int index, const std::string& path) {
  const int result = CSongList::InsertPath(index, path);
  // During a load the base's answer always stands, so a load never writes a bare entry.
  if (result == 0 || IsLoading() || path.empty() || index < 0 || index > GetCount()) return result;
  // A path with a URL scheme is refused with 1 and gets no bare entry.
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return 1;
  return InsertEntryText(index, std::string(kBareLocal) + path);
}

int COrganizerSongList::GetEntryKind(int index, songlist_entry& record) const {
  if (index < 0 || index >= GetCount()) return 0;
  const std::string& text = GetEntryText(index);
  if (text.empty()) return 0;
  // Cleared first so that a text without a bar leaves an empty path, not the caller's old one.
  record = songlist_entry{};
  const size_t bar = text.find('|');
  // With no bar, compare takes the whole text. So "remote|x" is remote with path "x", "local|a|b"
  // is local with path "a|b", and "remote" alone is remote with an empty path. Any other prefix is
  // local.
  record.kind = text.compare(0, bar, "remote") == 0 ? kEntryRemote : kEntryLocal;
  if (bar != std::string::npos) SetFieldText(record.path, std::string_view(text).substr(bar + 1));
  return 1;
}

int COrganizerSongList::FindByRecord(const songlist_entry& record) const {
  for (int i = 0; i < GetCount(); ++i) {
    songlist_entry candidate;
    if (GetEntryKind(i, candidate) == 1 && candidate == record) return i;
  }
  return -1;
}

int COrganizerSongList::FindByName(const std::string& text) const {
  if (text.empty()) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    songlist_entry candidate;
    if (GetEntryKind(i, candidate) == 1 && platform::EqualsIgnoringAsciiCase(FieldText(candidate.path), text)) return i;
  }
  return -1;
}

int COrganizerSongList::FindByPath(const std::string& text) const {
  if (text.empty()) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    songlist_entry candidate;
    // GetEntry's answer is not checked; candidate starts fresh on each pass.
    GetEntry(i, candidate);
    if (platform::EqualsIgnoringAsciiCase(FieldText(candidate.path), text)) return i;
  }
  return -1;
}

int COrganizerSongList::RemoveAndSave(int index) {
  // RemoveEntry reports success as 0. A negative index, such as a finder's -1, removes nothing and
  // does not save.
  if (index < 0 || RemoveEntry(index) != 0) return 0;
  Save();
  return 1;
}

int COrganizerSongList::RemoveEntryRecord(const songlist_entry& record) {
  const int removed = RemoveAndSave(FindEntry(record));
  // The duration leaves the total only when an entry was actually removed.
  if (removed) SubtractFromTotalTime(record.duration);
  return removed;
}

int COrganizerSongList::RemoveByPath(const songlist_entry& record) { return RemoveAndSave(FindByRecord(record)); }

int COrganizerSongList::RemoveByName(const std::string& text) { return RemoveAndSave(FindByName(text)); }

int COrganizerSongList::RemoveAllMatching(const std::string& text) {
  int removed = 0;
  // Each pass searches again from the start, because a removal shifts every later index down by
  // one.
  for (int index = FindByPath(text); index >= 0; index = FindByPath(text)) {
    songlist_entry record;
    // The record is read before the removal, so its duration is still known afterwards.
    GetEntry(index, record);
    // Stops on a failed removal; otherwise FindByPath would return the same index forever.
    if (!RemoveAndSave(index)) break;
    SubtractFromTotalTime(record.duration);
    removed = 1;
  }
  return removed;
}

void COrganizerSongList::RecomputeTotalTime() {
  // Starts from zero so that earlier additions and subtractions leave no trace.
  ResetTotalTime();
  for (int i = 0; i < GetCount(); ++i) {
    songlist_entry record;
    GetEntry(i, record);
    AddToTotalTime(record.duration);
  }
}

}  // namespace media
