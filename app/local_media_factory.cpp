/*
 * Maps each kind of local file to its media class: a track to CTrackPlayer, WAV to CWavMedia and
 * MP3 to CMp3Player, each built around the owner passed in.
 */
#include "app/local_media_factory.h"

#include <new>

#include "media/mp3_player.h"
#include "media/track_player.h"
#include "media/wav_media.h"

namespace app {

// The returned object belongs to the caller, who must test it for null before use.
engine::CMediaObject* CreateTrackPlayer(engine::CServiceBase* owner) { return new (std::nothrow) media::CTrackPlayer(owner); }

engine::CMediaObject* CreateWavPlayer(engine::CServiceBase* owner) { return new (std::nothrow) media::CWavMedia(owner); }

engine::CMediaObject* CreateMp3Player(engine::CServiceBase* owner) { return new (std::nothrow) media::CMp3Player(owner); }

}  // namespace app
