#pragma once
// CMp3Player: plays an MP3 file: the MP3 file source through the coded-file player's chain (see
// coded_file_player.h), decoded to the stream's format, played to the end of the audio.
//
// Threads: as the coded-file player.
#include "media/coded_file_player.h"
#include "media/mp3_file_source.h"

namespace media {

class CMp3Player : public CCodedFilePlayer {
 public:
  explicit CMp3Player(engine::CServiceBase* owner) : CCodedFilePlayer(owner) {}

  CMp3FileSource* Source() const { return static_cast<CMp3FileSource*>(m_reader.get()); }

 protected:
  engine::CFileSource* CreateSource() override;
};

}  // namespace media
