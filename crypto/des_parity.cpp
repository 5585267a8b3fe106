/*
 * Sets and checks odd parity of the eight DES key bytes; the lowest bit of each byte is chosen
 * from its upper seven bits.
 */
#include "crypto/des_parity.h"

#include <bit>

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

void DESSetParity(unsigned char key[8]) {
  for (int i = 0; i < 8; ++i) {
    const unsigned upper = key[i] & 0xFEu;
    // For example, 0x00 becomes 0x01, and 0x02 stays 0x02 because its upper bits already hold one
    // 1.
    const bool upperOdd = (std::popcount(upper) & 1) != 0;
    key[i] = static_cast<unsigned char>(upper | (upperOdd ? 0u : 1u));
  }
}

int DESCheckParity(const unsigned char key[8]) {
  unsigned char copy[8];
  ToolkitMemcpy(copy, key, 8);
  DESSetParity(copy);
  const int status = ToolkitMemcmp(copy, key, 8) == 0 ? kOk : kErrKeyInfo;
  SecureZero(copy, sizeof copy);
  return status;
}

}  // namespace crypto
