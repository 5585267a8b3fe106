// Chain blocks on arbitrary bytes, appended and validated against the built-in root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "crypto/cert_chain_store.h"

using namespace crypto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  CCertChainStore store;
  // Reporting more bytes used than the input holds is a failure. The key from GetCertKey is
  // released with std::free only when the call returns 1.
  const int used = store.ParseChainBlock(data, static_cast<uint32_t>(size), 1);
  if (used > static_cast<int>(size)) std::abort();
  unsigned char* key = nullptr;
  uint32_t keyLen = 0;
  if (store.GetCertKey(CCertChainStore::kLastItem, &key, &keyLen) == 1) std::free(key);
  uint32_t start = 0, end = 0;
  store.GetCertValidity(1, &start, &end);
  return 0;
}
