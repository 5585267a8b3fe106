#pragma once
// Stand-in for the server-track player, which arrives with network delivery: it refuses to open
// with the engine error it would give for what it cannot play, told to its owner like any open
// failure.
#include <string>

#include "engine/media_node.h"

namespace app {

// A path that is no locator is not a type the player knows (-7); a locator needs the delivery
// service, which this build cannot reach (-38).
class CServerTrackPlayer : public engine::CMediaNode {
 public:
  explicit CServerTrackPlayer(engine::CServiceBase* owner) : CMediaNode(owner) {}
  int Open(const std::string& path) override;
  int GetSourceKind() override { return 4; }
};

}  // namespace app
