#pragma once
// songlist_entry: one entry of a song list unpacked from its text, and the grammar of that text.
// A text field is written as its byte length in decimal, "|", the bytes, "|"; a number as its
// decimal value and "|". The text is "local|" or "remote|", the path, title, artist and album
// fields, the duration, the genre and action fields, a version-dependent field (version 4: the
// volume name; version 5: the extra text), the blob count and a blob field, and "0".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace media {

enum SongListEntryKind : int32_t { kEntryNone = 0, kEntryLocal = 1, kEntryRemote = 2 };

// A plain record, zero-filled before any field is set; texts are NUL-terminated within their
// fields, so two records are equal exactly when their bytes are.
struct songlist_entry {
  int32_t kind;
  char path[512];
  char title[64];
  char artist[64];
  char album[64];
  int32_t duration;  // milliseconds
  char genre[64];
  char action[64];
  char volume_name[64];
  uint32_t blob_count;  // 0: no blob; any other value: one blob follows
  char blob[516];
  char extra[64];

  bool operator==(const songlist_entry& other) const;
};

// Unpacks an entry text as a list of the given version reads it. 1 when the text was complete;
// 0 when it stopped early, with the fields read so far kept. A field whose length is 0, runs
// past the text or exceeds its field's capacity stops the unpacking.
int UnpackSongListEntry(std::string_view text, int version, songlist_entry& record);

// The path field of an entry text as the list stores it, before it is read into the code page;
// nothing for a text with no path field (a bare "local|PATH" entry).
std::optional<std::string_view> StoredEntryPath(std::string_view text);

// The text of a record for a list of the given version.
std::string PackSongListEntry(const songlist_entry& record, int version);

// Pieces of the grammar for the writers that build entries from files and documents.
void AppendEntryField(std::string& text, std::string_view field);
void AppendEntryNumber(std::string& text, int64_t number);
// The field that follows the action: version 4 the volume name, version 5 the extra text (the
// text "0" when empty), nothing for version 3.
void AppendVersionField(std::string& text, int version, std::string_view volumeName, std::string_view extra);

// Texts that entries carry when their source gives none.
inline constexpr std::string_view kVolumeNameUnknown = "Volume Name Unknown";
inline constexpr std::string_view kEmptyExtra = "0";

}  // namespace media
