#pragma once
// A time on an audio CD: minutes, seconds and the start block (75 blocks per second, 4,500 per
// minute). Shared by Dravik and its caller.

struct _trkTime {
  unsigned int minutes;
  unsigned int seconds;
  unsigned int startBlock;
};

inline constexpr long kBlocksPerSecond = 75;
inline constexpr long kBlocksPerMinute = 4500;
// The 2-second pause a drive writes before each track after the first when writing audio
// track-at-once (a drive may be told to write none).
inline constexpr long kTrackPauseBlocks = 150;
