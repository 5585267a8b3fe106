/*
 * Finds a track's state for display. A path with a URL scheme is a stream at once; otherwise the
 * extension picks a kind. GetTrackState then opens the file with that kind's reader, while
 * GetPoolTrackState only asks the file system for its size. StateOfKind turns a kind into its
 * state, and GetTrackStateIcons turns a state into its bitmap pair by indexing kTrackStateIcons
 * with it.
 */
#include "organizer/track_state.h"

#include <memory>

#include "engine/file_source.h"
#include "platform/file_system.h"
#include "foundation/url_scheme.h"
#include "media/local_file_reader.h"

namespace organizer {
namespace {

// The state of a file of that kind that is there.
int StateOfKind(media::LocalFileKind kind) {
  // Any kind other than MP3 or WAV, kTrack included, falls through to the player's own track-file
  // state 0.
  switch (kind) {
    case media::LocalFileKind::kMp3:
      return kStateMp3File;
    case media::LocalFileKind::kWav:
      return kStateWavFile;
    case media::LocalFileKind::kTrack:
      break;
  }
  return kStateTrackFile;
}

}  // namespace

bool GetTrackStateIcons(int state, int* imageId, int* maskId) {
  // A state outside 0..14, such as kStateNotProbed (-1), returns false before the table is
  // indexed.
  if (state < 0 || state >= kTrackStateCount) return false;
  const TrackStateIconPair& pair = kTrackStateIcons[static_cast<size_t>(state)];
  if (imageId) *imageId = static_cast<int>(pair.image);
  if (maskId) *maskId = static_cast<int>(pair.mask);
  return true;
}

int GetTrackState(const std::string& path) {
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return kStateStream;
  const media::LocalFileKind kind = media::LocalFileKindOf(path);
  std::unique_ptr<engine::CFileSource> reader = media::MakeLocalFileReader(kind);
  // Open reports success as 0; the reader is closed whether or not it opened, and only then is the
  // state chosen.
  const bool opened = reader->Open(path, 0) == 0;
  reader->Close();
  return opened ? StateOfKind(kind) : kStateUnreadable;
}

int GetPoolTrackState(const std::string& path) {
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return kStateStream;
  const std::optional<uint64_t> size = platform::FileSize(path);
  // The size must be known and above zero, so a zero-byte file shows as unreadable just like a
  // missing one.
  return size && *size > 0 ? StateOfKind(media::LocalFileKindOf(path)) : kStateUnreadable;
}

int GetTrackStateAndIcons(const std::string& path, int* imageId, int* maskId) {
  GetTrackStateIcons(GetTrackState(path), imageId, maskId);
  return -1;
}

}  // namespace organizer
