#pragma once
// The port numbers the pages accept.
namespace app {

inline constexpr int kLowestPort = 1;
inline constexpr int kHighestPort = 65535;

}  // namespace app
