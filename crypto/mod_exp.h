#pragma once
// Modular exponentiation by Montgomery multiplication with fixed exponent windows, shared by the
// RSA public and private operations.
#include "crypto/mp_int.h"
#include "crypto/surrender.h"

namespace crypto {

// result = base^exponent mod modulus. Returns a toolkit low code: 0; 1 cancelled; 5 base not
// below the modulus; 7 even modulus; 128 out of memory. The surrender callback is asked
// at the start, after the table is made and before every window; it may be null. result may be one
// of the inputs.
int ModExp(const MPInt* base, const MPInt* exponent, const MPInt* modulus, MPInt* result,
           const SurrenderContext* surrender);

}  // namespace crypto
