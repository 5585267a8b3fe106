#pragma once
// Modular exponentiation by Montgomery multiplication with fixed exponent windows, shared by the
// RSA public and private operations.
#include "crypto/mp_int.h"

namespace crypto {

// Asked at the checkpoints of a long operation; a non-zero answer cancels it.
struct ModExpCancel {
  int (*callback)(void* data);
  void* data;
};

// result = base^exponent mod modulus. Returns a toolkit low code: 0; 1 cancelled; 5 base not
// below the modulus; 7 even modulus; 128 out of memory. `cancel` may be null. result may be one
// of the inputs.
int ModExp(const MPInt* base, const MPInt* exponent, const MPInt* modulus, MPInt* result,
           const ModExpCancel* cancel);

}  // namespace crypto
