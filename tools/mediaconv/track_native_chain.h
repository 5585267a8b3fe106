#pragma once
// The track chain of `mediaconv --native`: the product's track CD-image chain, but on the song
// file the player would choose (the reader's choice at open) and decoded at the song file's own
// rate and channels. A linear PCM song file is copied as it is.
#include "media/track_cd_image_chain.h"

namespace mediaconv {

class CTrackNativeChain : public media::CTrackCdImageChain {
 public:
  explicit CTrackNativeChain(engine::CServiceBase* owner) : CTrackCdImageChain(owner) {}

 protected:
  int ChooseSongFile() override { return 0; }
  engine::CMediaFormat DecodedFormat(const engine::CMediaFormat& songFile) override {
    engine::CMediaFormat format = songFile;
    format.UseRequestedRate();
    return format;
  }
};

}  // namespace mediaconv
