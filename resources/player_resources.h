#pragma once
// The compiled resources of TavoroPlayer (tavoro_player.rc, compiled at build time).
#include <cstdint>
#include <span>

namespace resources {

std::span<const uint8_t> TavoroPlayer();

}  // namespace resources
