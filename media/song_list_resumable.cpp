// CSongList's entries that name a download to resume.
#include "foundation/url_scheme.h"
#include "media/file_probes.h"
#include "media/song_list.h"
#include "media/text_field.h"

namespace media {

// A remote entry counts when its locator's scheme is a download scheme, and a local one when
// IsPartialDownloadOf accepts its path; other kinds never count.
bool CSongList::IsResumableEntry(int index) const {
  if (!IsValidIndex(index)) return false;
  songlist_entry record;
  GetEntry(index, record);
  const std::string path(FieldText(record.path));
  if (record.kind == kEntryRemote) return foundation::IsDownloadScheme(foundation::GetUrlScheme(path));
  return record.kind == kEntryLocal && IsPartialDownloadOf(path);
}

// Unpacks every entry once, so the cost grows with the list.
int CSongList::CountResumableEntries() const {
  int count = 0;
  for (int i = 0; i < m_count; ++i) {
    if (IsResumableEntry(i)) ++count;
  }
  return count;
}

}  // namespace media
