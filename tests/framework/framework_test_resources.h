#pragma once
// The compiled resources of framework_test.rc.
#include <cstdint>
#include <span>

namespace resources {
std::span<const uint8_t> FrameworkTest();
}  // namespace resources
