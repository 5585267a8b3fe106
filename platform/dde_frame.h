#pragma once
// The frames a DDE client and a service exchange over a local stream socket: a request (connect
// to a topic, or poke data into an item) and a one-byte answer. Frames come from another
// process, so every length is checked against the bytes at hand and a bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class DdeRequestKind : uint32_t { Connect = 1, Poke = 2 };

struct DdeRequest {
  DdeRequestKind kind = DdeRequestKind::Connect;
  std::string name;  // the topic of a connect, the item of a poke
  uint32_t format = 0;
  std::vector<uint8_t> data;
};

// The longest name and data a frame may carry.
inline constexpr uint32_t kDdeMaxName = 255;
inline constexpr uint32_t kDdeMaxData = 64 * 1024;

std::vector<uint8_t> EncodeDdeRequest(const DdeRequest& request);

enum class DdeParse { Complete, NeedMore, Malformed };
// Reads one request from the front of bytes; on Complete, consumed says how many bytes it took.
DdeParse ParseDdeRequest(const uint8_t* bytes, size_t size, DdeRequest& request, size_t& consumed);

}  // namespace platform
