#include "organizer/track_list_import.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/file_tests.h"
#include "media/song_list.h"
#include "organizer/import_lines.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace organizer {

namespace {

// The list file is read in pieces of this size.
constexpr size_t kReadPieceSize = 4096;
constexpr const char* kNotARegularFile = "Not a regular file";

// Reads the lines of the list file into the target; false when the import ended there (the
// file could not be read, or the user aborted).
class LineImport {
 public:
  LineImport(media::CSongList& target, std::string listFolder, TrackListImportUser& user)
      : m_target(target), m_listFolder(std::move(listFolder)), m_user(user) {}
  const ImportSkips& Skips() const { return m_skips; }

  bool Take(const ImportLine& line) {
    // An address names no file here: the user is asked about it as about any missing line, so
    // that nothing leaves the list unsaid.
    if (line.kind == ImportLineKind::kLocator) ++m_skips.addresses;
    if (line.kind == ImportLineKind::kLocator || line.kind == ImportLineKind::kBadFileUrl) return AskAboutMissing(line.text);
    if (line.kind != ImportLineKind::kPath) return true;
    const std::vector<std::string> paths = ImportLinePaths(line.text, m_listFolder);
    // The line's own bytes name a file the player cannot hold: the file its letters name in the
    // code page is another one, which neither the line nor a search for its name may take.
    if (!line.written.empty()) {
      for (const std::string& written : ImportLinePaths(line.written, platform::FileSystemPath(m_listFolder))) {
        if (platform::SystemFileExists(written) && !platform::IsRepresentableFileName(written)) {
          m_skips.unheldNames.push_back(platform::PathFromFileSystem(written));
          return true;
        }
      }
    }
    for (const std::string& path : paths) {
      if (platform::FileExists(path)) {
        Insert(path);
        return true;
      }
    }
    // A folder exists but is no track (an empty line's path, say, names the list's own folder).
    for (const std::string& path : paths) {
      if (platform::FolderExists(path)) return true;
    }
    return AskAboutMissing(paths.back());
  }

 private:
  // The user removes the missing line, searches for its file or aborts the import (false).
  bool AskAboutMissing(const std::string& path) {
    switch (m_user.AskMissing(path)) {
      case TrackListImportUser::MissingAnswer::kRemove:
        return true;
      case TrackListImportUser::MissingAnswer::kSearch:
        if (std::optional<std::string> found = m_user.SearchForTrack(path, m_listFolder)) {
          Insert(*found);
          return true;
        }
        return m_user.AskContinueWithoutTrack();
      case TrackListImportUser::MissingAnswer::kAbort:
        break;
    }
    return false;
  }

  void Insert(const std::string& path) {
    // The base list's insertion: a file that cannot be read as a track (a folder, a text file)
    // is refused, never kept as a bare path.
    if (m_target.media::CSongList::InsertPath(m_count, path) != 0) return;
    ++m_count;
    m_user.OnTrackAdded(path, m_count);
  }

  media::CSongList& m_target;
  const std::string m_listFolder;
  TrackListImportUser& m_user;
  int m_count = 0;
  ImportSkips m_skips;
};

bool ReadLines(const std::string& sourcePath, LineImport& import, TrackListImportUser& user) {
  foundation::CFileIO file;
  // Only a regular file is opened: a folder cannot be read as lines, and a pipe or a device could
  // keep the open waiting for ever.
  if (!platform::FileExists(sourcePath)) {
    const bool present = platform::GetFileIdentity(sourcePath).has_value();
    user.ReportOpenFailure(sourcePath, platform::FolderExists(sourcePath) ? std::strerror(EISDIR)
                                       : present                           ? kNotARegularFile
                                                                           : std::strerror(ENOENT));
    return false;
  }
  errno = 0;
  if (file.Open(sourcePath, foundation::CFileIO::kModeRead) != foundation::CFileIO::kOk) {
    user.ReportOpenFailure(sourcePath, std::strerror(errno != 0 ? errno : EIO));
    return false;
  }
  ImportLineReader reader;
  const ImportLineReader::Sink sink = [&import](const ImportLine& line) { return import.Take(line); };
  char piece[kReadPieceSize];
  for (;;) {
    size_t count = 0;
    errno = 0;
    const int result = file.Read(piece, sizeof piece, &count);
    if (!reader.Feed(std::string_view(piece, count), sink)) return false;
    if (result == foundation::CFileIO::kEndOfFile) break;
    if (result != foundation::CFileIO::kOk) {
      user.ReportOpenFailure(sourcePath, std::strerror(errno != 0 ? errno : EIO));
      return false;
    }
  }
  return reader.Finish(sink);
}

// The user's name for the list and the path it is saved under; nothing when cancelled.
std::optional<std::string> ChooseListPath(media::CSongList& target, const std::string& sourcePath, const std::string& songListFolder,
                                          TrackListImportUser& user) {
  std::string name = ProposedTrackListName(sourcePath);
  for (;;) {
    if (!user.AskName(name)) return std::nullopt;
    // The name is the file's name too: characters no file name may hold are replaced.
    foundation::MakeValidFileName(name);
    const std::string path = songListFolder + name + ".qsl";
    if (platform::FileExists(path) || platform::FolderExists(path)) {
      if (!user.AskOverwrite(path)) continue;
    }
    target.SetName(name);
    return path;
  }
}

}  // namespace

std::optional<std::string> ImportTrackList(media::CSongList& target, const std::string& sourcePath, const std::string& songListFolder,
                                           TrackListImportUser& user, ImportSkips* skipped) {
  std::string source = platform::AbsolutePath(sourcePath);
  if (source.empty()) source = sourcePath;
  LineImport import(target, ImportListFolder(source), user);
  const bool read = ReadLines(source, import, user);
  if (skipped) *skipped = import.Skips();
  if (!read) return std::nullopt;
  const std::optional<std::string> path = ChooseListPath(target, source, songListFolder, user);
  if (!path) return std::nullopt;
  // The list is written beside its file and renamed over it: a failed save leaves an old list of
  // that name as it was.
  if (target.Save(&*path) != 0) {
    user.ReportSaveFailure(*path);
    return std::nullopt;
  }
  return path;
}

std::string MissingTrackFileName(const std::string& missingPath) {
  const size_t separator = missingPath.find_last_of("/\\");
  return separator == std::string::npos ? missingPath : missingPath.substr(separator + 1);
}

}  // namespace organizer
