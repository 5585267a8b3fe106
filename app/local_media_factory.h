#pragma once
// The media objects that play local files, constructed (not opened) with their owner; null when
// memory runs out.
namespace engine {
class CMediaObject;
class CServiceBase;
}  // namespace engine

namespace app {

engine::CMediaObject* CreateTrackPlayer(engine::CServiceBase* owner);
engine::CMediaObject* CreateWavPlayer(engine::CServiceBase* owner);
engine::CMediaObject* CreateMp3Player(engine::CServiceBase* owner);

}  // namespace app
