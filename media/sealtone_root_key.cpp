/*
 * Unmasks the built-in root key by XOR-ing each masked byte with crypto::BuiltinRootMask of its
 * index.
 */
#include "media/sealtone_root_key.h"

#include "crypto/builtin_root.h"

namespace media {

std::vector<uint8_t> SealtoneRootKey() {
  std::vector<uint8_t> key(kSealtoneRootMasked, kSealtoneRootMasked + kSealtoneRootMaskedLen);
  for (uint32_t i = 0; i < kSealtoneRootMaskedLen; ++i) key[i] ^= crypto::BuiltinRootMask(i);
  return key;
}

}  // namespace media
