#pragma once
// CTrackPlayer: plays a local track file: the track file reader through the coded-file player's
// chain (see coded_file_player.h). The reader opens with the preferred Sealtone entries; a
// download in progress is refused without an error report, since the player asks the user
// about it instead.
//
// Threads: as the coded-file player.
#include <string>

#include "media/coded_file_player.h"
#include "media/track_file_source.h"

namespace media {

class CTrackPlayer : public CCodedFilePlayer {
 public:
  explicit CTrackPlayer(engine::CServiceBase* owner) : CCodedFilePlayer(owner) {}

  int SelectBestSongFile(int kind) override;

  CTrackFileSource* Reader() const { return static_cast<CTrackFileSource*>(m_reader.get()); }

 protected:
  engine::CFileSource* CreateSource() override;
  int SourceOpenFlag() const override { return 1; }
  // The reader's codes are told to the owner, except kErrTrackPartial.
  bool ReportsOpenError(int code) const override { return code != kErrTrackPartial; }
  // kErrTrackMaster for a master file, else kErrTrackNoAudio.
  int NoSongFileError() override;
  // The song file's duration after the start time.
  uint32_t DecoderEndTime() override;
};

}  // namespace media
