// The fuzz runner's test target. Built twice: plain, it reads its input and never fails; with
// PLANTED_CRASH it reads one byte past the input when the input starts with "BUG", which
// AddressSanitizer reports as a heap buffer overflow.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum = sum + data[i];
#if PLANTED_CRASH
  if (size >= 3 && data[0] == 'B' && data[1] == 'U' && data[2] == 'G') sum = sum + data[size];
#endif
  return 0;
}
