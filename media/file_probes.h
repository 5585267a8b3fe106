#pragma once
// Two quick looks at a file that the organizer, the downloads and the song lists share: whether
// it is a track file still being downloaded, and what kind of list or track it is.
#include <string>

namespace media {

// True when the file opens with the track reader (fully or as a download in progress) and
// carries a resume text, and, when locator is given, that text equals it ignoring case.
bool IsPartialDownloadOf(const std::string& path, const std::string* locator = nullptr);

enum FileClass : int { kFileOther = 0, kFilePartialDownload = 1, kFileSongList = 2 };

// kFileSongList when the path loads as a song list (a path that does not exist is created
// empty and so loads as one), else kFilePartialDownload for a download in progress, else
// kFileOther.
int ClassifyFile(const std::string& path);

}  // namespace media
