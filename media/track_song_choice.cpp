/*
 * Finds the highest-rate clip and entire song in one pass, then maps the requested kind to one of
 * them with its play mode.
 */
#include "media/track_song_choice.h"

#include "engine/media_kinds.h"

namespace media {

bool ChooseSongFile(int count, const std::function<void(int, bool*, uint32_t*)>& describe, int kind,
                    SongFileChoice* choice) {
  int bestClip = 0, bestSong = 0;
  uint32_t clipRate = 0, songRate = 0;
  for (int i = 0; i < count; ++i) {
    bool clip = false;
    uint32_t rate = 0;
    describe(i, &clip, &rate);
    if (clip && rate > clipRate) clipRate = rate, bestClip = i;
    if (!clip && rate > songRate) songRate = rate, bestSong = i;
  }
  const SongFileChoice clipPlay{bestClip, 1}, songPlay{bestSong, 0};
  // A song file of rate 0 is never a best, so the index stays 0. EntireOrClip with no rated song
  // therefore falls back to index 0 in clip mode. HigherRate picks the entire song on a tie.
  if (kind == engine::kSongFileClip && clipRate > 0) *choice = clipPlay;
  else if (kind == engine::kSongFileEntire && songRate > 0) *choice = songPlay;
  else if (kind == engine::kSongFileEntireOrClip) *choice = songRate > 0 ? songPlay : clipPlay;
  else if (kind == engine::kSongFileHigherRate) *choice = clipRate > songRate ? clipPlay : songPlay;
  else return false;
  return true;
}

}  // namespace media
