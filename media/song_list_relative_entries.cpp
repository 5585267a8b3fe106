/*
 * Walks the list by index, unpacking each entry into a zeroed record, joining its path to
 * listFolder through PlainPath and writing the record back with SetEntry; an empty listFolder
 * changes nothing.
 */
#include "media/song_list_relative_entries.h"

#include "foundation/url_scheme.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "platform/file_system.h"

namespace media {

void ResolveRelativeEntries(CSongList& list, std::string_view listFolder) {
  if (listFolder.empty()) return;
  for (int i = 0; i < list.GetCount(); ++i) {
    songlist_entry entry {};
    if (list.GetEntry(i, entry) != 1 || entry.kind != kEntryLocal) continue;
    const std::string path(FieldText(entry.path));
    if (path.empty() || platform::IsAbsolutePath(path) || foundation::GetUrlScheme(path) != foundation::kSchemeNone) continue;
    const std::string resolved = platform::PlainPath(path, listFolder);
    // A resolved path of 512 bytes or more leaves no room for the NUL, so that entry keeps its
    // relative path.
    if (resolved.size() >= sizeof entry.path) continue;
    SetFieldText(entry.path, resolved);
    list.SetEntry(i, &entry);
  }
}

}  // namespace media
