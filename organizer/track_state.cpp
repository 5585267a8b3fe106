#include "organizer/track_state.h"

#include <array>
#include <memory>

#include "engine/file_source.h"
#include "foundation/url_scheme.h"
#include "media/track_file_source.h"
#include "media/wav_reader.h"
#include "organizer/track_paths.h"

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

enum class ReaderKind { kTrack, kMp3, kWav };

ReaderKind ReaderKindOf(const std::string& path) {
  const std::string extension = UpperExtension(path);
  if (extension == ".MP3") return ReaderKind::kMp3;
  if (extension == ".WAV") return ReaderKind::kWav;
  return ReaderKind::kTrack;
}

std::unique_ptr<engine::CFileSource> MakeReader(ReaderKind kind) {
  switch (kind) {
    case ReaderKind::kWav:
      return std::make_unique<media::CWavReader>(nullptr);
    case ReaderKind::kTrack:
      return std::make_unique<media::CTrackFileSource>(nullptr);
    case ReaderKind::kMp3:
      break;
  }
  return nullptr;  // no MP3 file source in this build: such files do not open
}

}  // namespace

bool GetTrackStateIcons(int state, int* imageId, int* maskId) {
  if (state < 0 || state >= kTrackStateCount) return false;
  if (imageId) *imageId = kStateIcons[static_cast<size_t>(state)].image;
  if (maskId) *maskId = kStateIcons[static_cast<size_t>(state)].mask;
  return true;
}

int GetTrackState(const std::string& path) {
  if (foundation::GetUrlScheme(path) != foundation::kSchemeNone) return kStateStream;
  const ReaderKind kind = ReaderKindOf(path);
  std::unique_ptr<engine::CFileSource> reader = MakeReader(kind);
  if (!reader) return kStateUnreadable;
  if (reader->Open(path, 0) != 0) return kStateUnreadable;
  reader->Close();
  switch (kind) {
    case ReaderKind::kMp3:
      return kStateMp3File;
    case ReaderKind::kWav:
      return kStateWavFile;
    case ReaderKind::kTrack:
      break;
  }
  return kStateTrackFile;
}

int GetTrackStateAndIcons(const std::string& path, int* imageId, int* maskId) {
  GetTrackStateIcons(GetTrackState(path), imageId, maskId);
  return -1;
}

}  // namespace organizer
