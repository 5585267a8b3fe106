#pragma once
// DES in CBC mode as cipher methods, one per direction. The method context keeps the IV, the
// chaining value and up to one block of input (two while decrypting with hold-back). Mode 1
// holds back at least one byte while decrypting, so that the last block waits for the final
// where the padding is removed.
#include "crypto/method_chooser.h"

namespace crypto {

extern const CipherMethod kDESCBCEncryptMethod;
extern const CipherMethod kDESCBCDecryptMethod;

}  // namespace crypto
