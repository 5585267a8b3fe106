#pragma once
// Builds bit strings MSB first, for hand-made syntax in the AAC tests.
#include <cstdint>
#include <vector>

namespace aac_test {

struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 0;

  BitWriter& Put(uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
      ++used;
    }
    return *this;
  }
  BitWriter& Align() {
    while (used % 8 != 0) Put(0, 1);
    return *this;
  }
};

}  // namespace aac_test
