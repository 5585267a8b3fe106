#pragma once
// Odd parity of DES key bytes: the lowest bit of each byte makes its count of 1 bits odd.
#include <cstdint>

namespace crypto {

void DESSetParity(unsigned char key[8]);
// kOk when every byte already has odd parity, else kErrKeyInfo.
int DESCheckParity(const unsigned char key[8]);

}  // namespace crypto
