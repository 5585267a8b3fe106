#pragma once
// Turning a play list of another program into a track list of the organizer: each path line is
// resolved against the list's folder and inserted when it names a readable track; a line naming
// nothing is put to the user (remove it, search for it, or abort); the new list is named by the
// user and saved in the SongList folder. What the user is asked, and how a search is made, is
// the caller's (the Import Track List dialog); the order of the steps is here.
#include <optional>
#include <string>
#include <vector>

namespace media {
class CSongList;
}

namespace organizer {

class TrackListImportUser {
 public:
  enum class MissingAnswer { kRemove, kSearch, kAbort };

  virtual ~TrackListImportUser() = default;
  // The list file could not be opened or read; cause says why ("No such file or directory").
  virtual void ReportOpenFailure(const std::string& path, const std::string& cause) = 0;
  // A line names no existing file.
  virtual MissingAnswer AskMissing(const std::string& path) = 0;
  // Looks for a file of the missing path's name: the path found, or nothing.
  virtual std::optional<std::string> SearchForTrack(const std::string& missingPath, const std::string& listFolder) = 0;
  // The search found nothing: true goes on without the track, false aborts the import.
  virtual bool AskContinueWithoutTrack() = 0;
  // A track was inserted; count is the number inserted so far.
  virtual void OnTrackAdded(const std::string& path, int count) = 0;
  // The list's name, proposed in name; false cancels.
  virtual bool AskName(std::string& name) = 0;
  // A list of that path exists: true overwrites it, false asks for another name.
  virtual bool AskOverwrite(const std::string& path) = 0;
  // The new list could not be written to path.
  virtual void ReportSaveFailure(const std::string& path) = 0;
};

// What an import met that a track list cannot keep.
struct ImportSkips {
  // Lines holding an address ("http://host/stream.mp3"): a track list keeps files only, so each
  // is asked about as a missing track.
  int addresses = 0;
  // Lines whose own bytes name a file the code page cannot hold (a Latin-1 name under UTF-8), as
  // full paths in the code page: the player could not open the file, and the letters those bytes
  // stand for name another one. Each is left out without a question, to be told once at the end.
  std::vector<std::string> unheldNames;
};

// Imports the list file at sourcePath into target (empty, made by the caller) and saves it in
// songListFolder (with its trailing '/'). The saved file's path, or nothing when the import was
// aborted, cancelled or its list could not be written (an old list of that name then stands).
// skipped (when given) receives what was passed over, whatever the outcome.
std::optional<std::string> ImportTrackList(media::CSongList& target, const std::string& sourcePath, const std::string& songListFolder,
                                           TrackListImportUser& user, ImportSkips* skipped = nullptr);

// The file name of a missing path (after its last '/' or '\').
std::string MissingTrackFileName(const std::string& missingPath);

}  // namespace organizer
