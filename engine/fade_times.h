#pragma once
#include <cstdint>

namespace engine {

// A track's fade pair, handed from the source to the output.
struct CFadeTimes {
  uint32_t fadeInMs = 0;
  uint32_t fadeOutMs = 0;
};

}  // namespace engine
