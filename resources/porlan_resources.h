#pragma once
// The compiled resources of Porlan (porlan.rc, compiled at build time).
#include <cstdint>
#include <span>

namespace resources {

std::span<const uint8_t> Porlan();

}  // namespace resources
