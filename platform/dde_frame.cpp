/*
 * Turns a request into a frame and back: a 20-byte header of magic and four little-endian words,
 * then the name bytes, then the data bytes. ParseDdeRequest may be handed a partial frame, so it
 * tells a short but plausible prefix (NeedMore) from bytes that can never start a frame
 * (Malformed), and writes request and consumed only on Complete.
 */
#include "platform/dde_frame.h"

#include <cstring>

namespace platform {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'D', 'E'};
// Magic, kind, name length, format, data length.
constexpr size_t kHeaderSize = 20;

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The top byte is widened to unsigned before its shift of 24, so a byte above 127 lands in bit 31
// as an unsigned value.
uint32_t GetWord(const uint8_t* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

std::vector<uint8_t> EncodeDdeRequest(const DdeRequest& request) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutWord(out, static_cast<uint32_t>(request.kind));
  PutWord(out, static_cast<uint32_t>(request.name.size()));
  PutWord(out, request.format);
  PutWord(out, static_cast<uint32_t>(request.data.size()));
  out.insert(out.end(), request.name.begin(), request.name.end());
  out.insert(out.end(), request.data.begin(), request.data.end());
  return out;
}

DdeParse ParseDdeRequest(const uint8_t* bytes, size_t size, DdeRequest& request, size_t& consumed) {
  // A short buffer is NeedMore only while its first bytes, up to four, match the magic: "TV" waits
  // for more, "XY" is Malformed at once.
  if (size < kHeaderSize)
    return std::memcmp(bytes, kMagic, size < 4 ? size : 4) == 0 ? DdeParse::NeedMore : DdeParse::Malformed;
  if (std::memcmp(bytes, kMagic, 4) != 0) return DdeParse::Malformed;
  const uint32_t kind = GetWord(bytes + 4);
  const uint32_t nameLength = GetWord(bytes + 8);
  const uint32_t format = GetWord(bytes + 12);
  const uint32_t dataLength = GetWord(bytes + 16);
  // The lengths are bounded before total is formed, so total is at most 20 + 255 + 65536 and
  // cannot overflow; a frame claiming more is refused, not waited for.
  if ((kind != static_cast<uint32_t>(DdeRequestKind::Connect) && kind != static_cast<uint32_t>(DdeRequestKind::Poke)) ||
      nameLength > kDdeMaxName || dataLength > kDdeMaxData)
    return DdeParse::Malformed;
  const size_t total = kHeaderSize + nameLength + dataLength;
  if (size < total) return DdeParse::NeedMore;
  request.kind = static_cast<DdeRequestKind>(kind);
  request.name.assign(reinterpret_cast<const char*>(bytes + kHeaderSize), nameLength);
  request.format = format;
  request.data.assign(bytes + kHeaderSize + nameLength, bytes + total);
  consumed = total;
  return DdeParse::Complete;
}

}  // namespace platform
