// Base64 decoding of arbitrary text, in one piece and split at a point the input chooses, into
// an output buffer sized as the one-call layer sizes it (as many bytes as the text is long).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypto/base64.h"
#include "crypto/operation_families.h"
#include "crypto/toolkit_objects.h"

using namespace crypto;

namespace {
int DecodeAll(const uint8_t* data, uint32_t size, uint32_t split, std::vector<uint8_t>& out) {
  AlgorithmObject* object = nullptr;
  if (CreateAlgorithmObject(&object) != 0) return -1;
  int status = SetAlgorithmInfo(object, GetAlgInfoBase64, nullptr);
  if (status == 0) status = DecodeInit(object);
  uint32_t total = 0;
  const uint32_t capacity = static_cast<uint32_t>(out.size());
  const uint32_t pieces[2][2] = {{0, split}, {split, size - split}};
  for (const auto& piece : pieces) {
    if (status != 0) break;
    uint32_t n = 0;
    status = DecodeUpdate(object, out.data() + total, &n, capacity - total, data + piece[0], piece[1]);
    if (status == 0) total += n;
  }
  if (status == 0) {
    uint32_t n = 0;
    status = DecodeFinal(object, out.data() + total, &n, capacity - total);
    if (status == 0) total += n;
  }
  DestroyAlgorithmObject(&object);
  if (status == 0 && total > capacity) std::abort();
  out.resize(status == 0 ? total : 0);
  return status;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const auto len = static_cast<uint32_t>(size);
  std::vector<uint8_t> whole(len), split(len);
  const int a = DecodeAll(data, len, 0, whole);
  const int b = DecodeAll(data, len, len == 0 ? 0 : data[0] % (len + 1), split);
  // Splitting the text never changes the outcome.
  if (a != b || whole != split) std::abort();
  return 0;
}
