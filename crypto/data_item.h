#pragma once
// The toolkit's byte string. Info values, key components and encodings are handed around as
// DataItems; an item never owns its bytes by itself.
#include <cstdint>

namespace crypto {

struct DataItem {
  unsigned char* data = nullptr;
  uint32_t len = 0;
};

// 1 when both items have the same length and bytes, else 0.
int ItemsEqual(const DataItem& a, const DataItem& b);

}  // namespace crypto
