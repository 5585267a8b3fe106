#pragma once
// The SHA-1 compression function over whole 64-byte blocks. Picks the processor's SHA
// instructions where present, the portable rounds otherwise; both give the same result.
#include <cstdint>

namespace crypto {

void SHA1CompressBlocks(uint32_t state[5], const unsigned char* blocks, uint32_t count);
// The portable rounds alone (tests compare both paths).
void SHA1CompressBlocksPortable(uint32_t state[5], const unsigned char* blocks, uint32_t count);
// True when SHA1CompressBlocks uses the processor's SHA instructions.
bool SHA1UsesProcessorInstructions();

}  // namespace crypto
