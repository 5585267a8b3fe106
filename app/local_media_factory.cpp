#include "app/local_media_factory.h"

#include <new>

#include "app/server_track_player.h"
#include "media/track_player.h"
#include "media/wav_media.h"

namespace app {

engine::CMediaObject* CreateTrackPlayer(engine::CServiceBase* owner) { return new (std::nothrow) media::CTrackPlayer(owner); }

engine::CMediaObject* CreateWavPlayer(engine::CServiceBase* owner) { return new (std::nothrow) media::CWavMedia(owner); }

engine::CMediaObject* CreateMp3Player(engine::CServiceBase* owner) {
  // The MP3 player joins with the MP3 file source; until then an MP3 file is refused as a type
  // this build cannot play.
  return new (std::nothrow) CUnplayableMedia(owner);
}

}  // namespace app
