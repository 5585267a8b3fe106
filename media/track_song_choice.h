#pragma once
// The rule by which a track's song file is chosen for a kind of play, shared by the reader and
// the track player: the clip and the entire song with the highest bit rate (a later one only
// replaces an earlier one with a strictly higher rate); kind is one of the song-file choices of
// engine/media_kinds.h.
#include <cstdint>
#include <functional>

namespace media {

struct SongFileChoice {
  int index = 0;
  int mode = 0;  // 1: clip play
};

// describe(i) gives whether song file i is a clip and its bit rate. False when the kind cannot be
// satisfied.
bool ChooseSongFile(int count, const std::function<void(int, bool* clip, uint32_t* bitRate)>& describe, int kind,
                    SongFileChoice* choice);

}  // namespace media
