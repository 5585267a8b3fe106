#pragma once
// Song-list files for the tests: local entries naming files by path, written with the player's
// own song-list code.
#include <cstring>
#include <string>
#include <vector>

#include "media/song_list.h"

namespace apptest {

inline media::songlist_entry LocalEntry(const std::string& path, const std::string& title, int durationMs = 1000) {
  media::songlist_entry entry {};
  entry.kind = media::kEntryLocal;
  std::strncpy(entry.path, path.c_str(), sizeof entry.path - 1);
  std::strncpy(entry.title, title.c_str(), sizeof entry.title - 1);
  std::strncpy(entry.artist, "Artist", sizeof entry.artist - 1);
  std::strncpy(entry.album, "Album", sizeof entry.album - 1);
  std::strncpy(entry.genre, "Genre", sizeof entry.genre - 1);
  std::strncpy(entry.action, "stream", sizeof entry.action - 1);
  entry.duration = durationMs;
  return entry;
}

// A list of the paths (entry i titled "Entry i", lasting i + 1 seconds) filled into list.
inline void FillLocalList(media::CSongList& list, const std::vector<std::string>& paths) {
  for (size_t i = 0; i < paths.size(); ++i) {
    const media::songlist_entry entry = LocalEntry(paths[i], "Entry " + std::to_string(i), static_cast<int>(i + 1) * 1000);
    list.InsertEntry(static_cast<int>(i), &entry);
  }
}

// Saves such a list as a song-list file: 0 when written.
inline int WriteLocalList(const std::string& file, const std::vector<std::string>& paths) {
  media::CSongList list;
  FillLocalList(list, paths);
  return list.Save(&file);
}

}  // namespace apptest
