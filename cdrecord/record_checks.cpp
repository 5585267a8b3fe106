#include "cdrecord/record_checks.h"

#include <algorithm>
#include <limits>

#include "cdrecord/disc_time.h"
#include "cdrecord/recorder_settings.h"
#include "cdrecord/recorder_ui.h"
#include "foundation/app_profile.h"
#include "media/cd_image_length.h"
#include "platform/file_system.h"
#include "platform/writable_folder.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {

// "CD image path" (the temporary folder when unset) must be a folder the image can be written in.
bool ImageFolderUsable() {
  std::string folder = CAppProfile::Program().GetProfileString(kSettingsSection, kCdImagePath, "");
  if (folder.empty()) folder = platform::GetTempFolder();
  return platform::IsWritableFolder(folder);
}

}  // namespace

int QueuedTrackSeconds(int durationMs, bool afterAnother) {
  const int ms = std::clamp(durationMs, 0, std::numeric_limits<int>::max() - 999);
  return (ms + 999) / 1000 + (afterAnother ? kTrackGapSeconds : 0);
}

uint64_t MostTrackBlocks(const std::string& path, bool afterAnother) {
  // A file that does not open is not recorded.
  const uint64_t frames = media::MostCdImageFrames(path).value_or(0);
  return (frames + kCdFramesPerBlock - 1) / kCdFramesPerBlock + (afterAnother ? static_cast<uint64_t>(kTrackPauseBlocks) : 0);
}

bool CheckRecordOnDisc(CCDRecorder& recorder, const media::CSongList& list) {
  if (!ImageFolderUsable()) {
    RecorderMessage(IDS_CDR_IMAGE_PATH_INVALID);
    return false;
  }
  int flags = 0;
  int discTracks = 0;
  _trkTime times[kMaxDiscTracks] = {};
  DiscTime free;
  if (!recorder.GetDiscInfo(&flags, &discTracks, times, &free) || !IsWritableDisc(flags)) {
    RecorderMessage(IDS_CDR_NO_WRITABLE_DISC);
    return false;
  }
  // The shown durations are cut to whole seconds, an MP3's by up to a second: the list is
  // measured by the images it makes, so that a list taken never runs off the disc.
  uint64_t needed = 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry entry{};
    list.GetEntry(i, entry);
    needed += MostTrackBlocks(entry.path, discTracks > 0 || i > 0);
  }
  // A list that fills the disc to the block fits; nothing is written when it does not.
  const uint64_t freeBlocks = static_cast<uint64_t>(std::max<long long>(DiscSeconds(free), 0)) * kBlocksPerSecond;
  if (needed > freeBlocks) {
    RecorderMessage(IDS_CDR_DISC_TOO_SHORT);
    return false;
  }
  if (list.GetCount() + discTracks > kMaxTracksPerDisc) {
    RecorderMessage(IDS_CDR_TOO_MANY_TRACKS);
    return false;
  }
  return true;
}

}  // namespace cdrecord
