// Any bytes as what a DDE client sends a service: requests are read one after another as the
// service does; each one read is whole, within the bounds, and encodes back to the bytes it took.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dde_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    platform::DdeRequest request;
    size_t consumed = 0;
    const platform::DdeParse parsed = platform::ParseDdeRequest(data + at, size - at, request, consumed);
    if (parsed != platform::DdeParse::Complete) break;
    if (consumed == 0 || consumed > size - at) std::abort();
    if (request.name.size() > platform::kDdeMaxName || request.data.size() > platform::kDdeMaxData) std::abort();
    const std::vector<uint8_t> again = platform::EncodeDdeRequest(request);
    if (again.size() != consumed || std::memcmp(again.data(), data + at, consumed) != 0) std::abort();
    at += consumed;
  }
  return 0;
}
