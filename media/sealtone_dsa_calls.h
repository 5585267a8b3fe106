#pragma once
// OpenSSL's DSA calls, reached through libcrypto loaded on first use. Only Sealtone marks need
// them, so a player start that verifies no mark (every track file, and every hand-over to a
// running player) never maps the library.
#include <openssl/dsa.h>

namespace media {

struct SealtoneDsaCalls {
  DSA* (*dsaNew)();
  void (*dsaFree)(DSA*);
  int (*dsaSet0Pqg)(DSA*, BIGNUM*, BIGNUM*, BIGNUM*);
  int (*dsaSet0Key)(DSA*, BIGNUM*, BIGNUM*);
  DSA_SIG* (*sigNew)();
  void (*sigFree)(DSA_SIG*);
  int (*sigSet0)(DSA_SIG*, BIGNUM*, BIGNUM*);
  int (*doVerify)(const unsigned char*, int, DSA_SIG*, DSA*);
  BIGNUM* (*bnFromBytes)(const unsigned char*, int, BIGNUM*);
  void (*bnFree)(BIGNUM*);
};

// The calls, loaded once (thread-safe); null when the library or one of its calls is missing,
// in which case no mark verifies.
const SealtoneDsaCalls* SealtoneDsa();

}  // namespace media
