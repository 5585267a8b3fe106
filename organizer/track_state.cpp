#include "organizer/track_state.h"

#include <array>
#include <memory>

#include "engine/file_source.h"
#include "foundation/url_scheme.h"
#include "media/local_file_reader.h"

namespace organizer {
namespace {

struct IconPair {
  int image;
  int mask;
};

// Image and mask bitmap of each state, in state order.
constexpr std::array<IconPair, kTrackStateCount> kStateIcons = {{
    {613, 604}, {608, 609}, {610, 611}, {522, 606}, {612, 603}, {551, 553}, {563, 561}, {562, 560},
    {558, 557}, {567, 568}, {570, 569}, {607, 617}, {619, 618}, {622, 621}, {605, 606},
}};

}  // namespace

bool GetTrackStateIcons(int state, int* imageId, int* maskId) {
  if (state < 0 || state >= kTrackStateCount) return false;
  if (imageId) *imageId = kStateIcons[static_cast<size_t>(state)].image;
  if (maskId) *maskId = kStateIcons[static_cast<size_t>(state)].mask;
  return true;
}

int GetTrackState(const std::string& path) {
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return kStateStream;
  const media::LocalFileKind kind = media::LocalFileKindOf(path);
  std::unique_ptr<engine::CFileSource> reader = media::MakeLocalFileReader(kind);
  const bool opened = reader->Open(path, 0) == 0;
  reader->Close();
  if (!opened) return kStateUnreadable;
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

int GetTrackStateAndIcons(const std::string& path, int* imageId, int* maskId) {
  GetTrackStateIcons(GetTrackState(path), imageId, maskId);
  return -1;
}

}  // namespace organizer
