#pragma once
// The checks the Record command makes before a track list is recorded onto the current disc:
// the image folder can be used, a writable disc is in the drive, the list fits in the space left
// (each track the most its CD image can hold, in whole blocks, and the pause before it when a
// track comes before it) and the disc would hold at most 99 tracks. A failed check shows its
// message.
#include <cstdint>
#include <string>

#include "cdrecord/cd_recorder.h"
#include "media/song_list.h"

namespace cdrecord {

// The most tracks a disc holds.
inline constexpr int kMaxTracksPerDisc = 99;

// The seconds a queued track may take on a disc: its length rounded up to whole seconds, and
// the pause before it when another track comes before it.
int QueuedTrackSeconds(int durationMs, bool afterAnother);
// The most blocks the track of path may take on a disc: its CD image at most (media::
// MostCdImageFrames), whole blocks, and the pause before it when another track comes before it.
uint64_t MostTrackBlocks(const std::string& path, bool afterAnother);
// True when the list may be recorded; else false after the failure's message.
bool CheckRecordOnDisc(CCDRecorder& recorder, const media::CSongList& list);

}  // namespace cdrecord
