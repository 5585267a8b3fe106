#pragma once
// What a fatal report of the AC-3 core throws: the filter framework's error code 12 and the
// core's message. The decoder filter catches it at the end of its pull.
#include <cstdint>

namespace ac3 {

struct Ac3Error {
  int32_t code;         // always 12
  const char* message;  // a static string
};

}  // namespace ac3
