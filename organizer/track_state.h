#pragma once
// Track states: what kind of track a path names, found by probing the file once, and the icon
// pair (image and mask bitmap ids) each state is shown with. The state is also the index of
// its icon in the organizer's image list.
#include <array>
#include <cstdint>
#include <string>

#include "resources/track_state_bitmap_ids.h"

namespace organizer {

enum TrackState : int {
  kStateNotProbed = -1,
  kStateTrackFile = 0,    // a track file of the player's own format that opens
  kStateUnreadable = 3,   // a file that cannot be opened, or is missing
  kStateStream = 5,       // a stream address
  kStateMp3File = 11,
  kStateTrackList = 12,   // top-level items of the track-list trees
  kStateRecorder = 13,    // a CD recorder in the disc tree
  kStateWavFile = 14,
};

inline constexpr int kTrackStateCount = 15;

struct TrackStateIconPair {
  uint32_t image;
  uint32_t mask;
};

// Image and mask bitmap of each state, in state order: what the image list loads, and what the
// build checks the program's resources against.
inline constexpr std::array<TrackStateIconPair, kTrackStateCount> kTrackStateIcons = {{
    {IDB_STATE_TRACK_FILE, IDB_STATE_TRACK_FILE_MASK},
    {IDB_STATE_1, IDB_STATE_1_MASK},
    {IDB_STATE_2, IDB_STATE_2_MASK},
    {IDB_MISSING_TRACK, IDB_STATE_PAGE_MASK},
    {IDB_STATE_4, IDB_STATE_4_MASK},
    {IDB_STATE_STREAM, IDB_STATE_STREAM_MASK},
    {IDB_STATE_6, IDB_STATE_6_MASK},
    {IDB_STATE_7, IDB_STATE_7_MASK},
    {IDB_STATE_8, IDB_STATE_8_MASK},
    {IDB_STATE_9, IDB_STATE_9_MASK},
    {IDB_STATE_10, IDB_STATE_10_MASK},
    {IDB_TRACK_ICON, IDB_TRACK_ICON_MASK},
    {IDB_STATE_TRACK_LIST, IDB_STATE_TRACK_LIST_MASK},
    {IDB_STATE_RECORDER, IDB_STATE_RECORDER_MASK},
    {IDB_STATE_WAV_FILE, IDB_STATE_PAGE_MASK},
}};

// TRUE with the bitmap ids of a state 0 to 14; FALSE (outputs untouched) for any other value.
bool GetTrackStateIcons(int state, int* imageId, int* maskId);

// Probes a path: a stream address gives 5 without touching the disk; otherwise the reader that
// the extension (any letter case) names opens it: MP3 11, WAV 14, anything else a track file 0;
// a file that does not open gives 3.
int GetTrackState(const std::string& path);

// The state of a pool track, from what the file system says of its file and never from its
// contents: the pool read the file when the track joined, and its stored entry stands. A stream
// address gives 5; a path that names no regular file, or an empty one, 3 (shown as missing,
// kept); otherwise the kind its extension (any letter case) names: MP3 11, WAV 14, else 0.
int GetPoolTrackState(const std::string& path);

// Probes like GetTrackState and gives the state's icon pair; the result is -1.
int GetTrackStateAndIcons(const std::string& path, int* imageId, int* maskId);

}  // namespace organizer
