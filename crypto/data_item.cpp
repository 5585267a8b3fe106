/*
 * Two items are equal only when their lengths match and their bytes compare equal.
 */
#include "crypto/data_item.h"

#include "crypto/toolkit_memory.h"

namespace crypto {

int ItemsEqual(const DataItem& a, const DataItem& b) {
  return a.len == b.len && ToolkitMemcmp(a.data, b.data, a.len) == 0 ? 1 : 0;
}

}  // namespace crypto
