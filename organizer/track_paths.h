#pragma once
// How the catalogue tells paths apart and which files it takes.
//
// A path is stored and looked up exactly as given: "A.mp3" and "a.mp3" are two tracks on a file
// system that tells them apart. Two paths that differ only in letter case are one track only
// when they name the same existing file (a file system that ignores case, such as FAT or SMB).
#include <span>
#include <string>
#include <string_view>

namespace organizer {

// The longest path an entry's path field holds (512 bytes with its terminator).
inline constexpr size_t kMaxEntryPathLength = 511;

// ".QV1", ".VQT", ".MP3" or ".WAV" in any case; ".WAV" not while a drive scan walks the disks.
bool IsTrackFileName(std::string_view path, bool driveScanRunning);
bool IsTrackListFileName(std::string_view path);

// ASCII upper-casing of the whole path: the key under which paths of one spelling but another
// letter case are found, to be confirmed with IsSamePath.
std::string CaseFoldKey(std::string_view path);
// A hash of CaseFoldKey(path), made without the copy: equal for paths of one spelling.
size_t CaseFoldHash(std::string_view path);
// Equal paths, or paths equal apart from letter case that name the same existing file.
bool IsSamePath(const std::string& a, const std::string& b);

// True when the file is gone for good: it does not exist, and the nearest of its folders that
// still exists can be listed, is not empty, and is the file's own folder or a place where the
// missing folder below it cannot have been a drive's mount point. A drive that is not there
// keeps its entries: it leaves its mount point empty (/mnt/music) or takes it along, under a
// removable-media root (/media/USER/LABEL) or at the root of a file system (an automounted
// network home or share). Elsewhere, and inside a drive mounted now, a missing folder was
// deleted or renamed.
bool IsFileGoneForGood(const std::string& path);
// The same with other removable-media roots (each a folder with a trailing '/').
bool IsFileGoneForGood(const std::string& path, std::span<const std::string_view> mediaRoots);

// The folder part of a path (up to and with its last '/'), empty when it has none.
std::string FolderOf(const std::string& path);

}  // namespace organizer
