#pragma once
// MD2 (RFC 1319) on a caller-owned context record.
#include <cstdint>

namespace crypto {

struct MD2Context {
  unsigned char state[16];
  unsigned char checksum[16];
  uint32_t count;  // bytes buffered
  unsigned char buffer[16];
};
static_assert(sizeof(MD2Context) == 52);

constexpr uint32_t kMD2Length = 16;

void MD2Init(MD2Context* context);
void MD2Update(MD2Context* context, const unsigned char* in, uint32_t inLen);
// Writes 16 bytes and starts the context afresh.
void MD2Final(MD2Context* context, unsigned char out[16]);

}  // namespace crypto
