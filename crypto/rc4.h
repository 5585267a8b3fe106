#pragma once
// The RC4 stream cipher as a cipher method (both directions). Keys of 1 to 256 bytes; after
// its final the context is unkeyed until the next init.
#include "crypto/method_chooser.h"

namespace crypto {

extern const CipherMethod kRC4Method;

}  // namespace crypto
