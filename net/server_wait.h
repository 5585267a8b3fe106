#pragma once
// How long the player waits for a delivery server before it gives up: the front end's status
// line, a track description that stops coming, a stream whose media stops. 30 seconds; a test
// or a tool may shorten it for the whole process.
#include <cstdint>

namespace net {

inline constexpr uint32_t kDefaultServerWaitMs = 30000;

// Any thread.
uint32_t ServerWaitMs();
void SetServerWaitMs(uint32_t ms);

}  // namespace net
