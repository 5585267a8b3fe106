#pragma once
// The MP3 chain of `mediaconv --native`: the product's MP3 CD-image chain, decoding at the
// stream's own rate and channels instead of to CD audio.
#include "media/mp3_cd_image_chain.h"

namespace mediaconv {

class CMp3NativeChain : public media::CMp3CdImageChain {
 public:
  explicit CMp3NativeChain(engine::CServiceBase* owner) : CMp3CdImageChain(owner) {}

 protected:
  engine::CMediaFormat DecodedFormat(const engine::CMediaFormat& stream) override {
    engine::CMediaFormat format = stream;
    format.UseRequestedRate();
    return format;
  }
};

}  // namespace mediaconv
