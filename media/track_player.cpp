/*
 * Adapts the track file reader to the coded-file player. The reader is created as the chain's
 * source, and a track with no playable song file maps to the master or no-audio code. Song files
 * are chosen by the rule shared with the reader, then handed to SelectSongFile.
 */
#include "media/track_player.h"

#include <new>

#include "engine/engine_errors.h"
#include "engine/media_kinds.h"
#include "engine/media_format.h"
#include "media/track_song_choice.h"

namespace media {

engine::CFileSource* CTrackPlayer::CreateSource() { return new (std::nothrow) CTrackFileSource(this); }

int CTrackPlayer::NoSongFileError() { return Reader()->GetSourceKind() == engine::kSourceUnusable ? kErrTrackMaster : kErrTrackNoAudio; }

uint32_t CTrackPlayer::DecoderEndTime() {
  const int duration = Reader()->GetDuration();
  const uint32_t start = Reader()->GetStartTime();
  // Gives 0 when the duration is not positive or does not pass the start time; for example, 90000
  // ms from a start of 30000 ms gives 60000.
  return duration > 0 && static_cast<uint32_t>(duration) > start ? duration - start : 0;
}

int CTrackPlayer::SelectBestSongFile(int kind) {
  if (!m_reader) return engine::kErrMissing;
  if (m_reader->GetSongFileCount() < 1) return kErrTrackNoAudio;
  SongFileChoice choice;
  const auto describe = [this](int i, bool* clip, uint32_t* rate) {
    engine::CMediaFormat format;
    m_reader->GetSongFileInfo(i, &format);
    *clip = format.GetSongKind() == engine::kSongKindClip;
    *rate = format.GetBitrate();
  };
  if (!ChooseSongFile(m_reader->GetSongFileCount(), describe, kind, &choice)) return engine::kErrNoSongFile;
  return SelectSongFile(choice.index, choice.mode);
}

}  // namespace media
