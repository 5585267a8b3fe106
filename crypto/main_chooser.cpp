#include "crypto/method_chooser.h"

#include "crypto/cipher_algorithms.h"
#include "crypto/digest_algorithms.h"
#include "crypto/md5_random.h"
#include "crypto/rsa_raw.h"

namespace crypto {

// Rows in search order: for each algorithm and direction the first method that accepts the
// key wins.
const MethodEntry* const MainChooser[] = {
    &kDESCBCDecryptEntry,
    &kDESCBCEncryptEntry,
    &kMD5MethodEntry,
    &kSHA1MethodEntry,
    &kMD5RandomMethodEntry,
    &kRSAPrivateRawDecryptEntry,
    &kRSAPrivateRawEncryptEntry,
    &kRSAPublicRawDecryptEntry,
    &kRSAPublicRawEncryptEntry,
    &kRC4DecryptEntry,
    &kRC4EncryptEntry,
    nullptr,
};

const MethodEntry* const CertSignatureChooser[] = {
    &kRSAPublicRawDecryptEntry,
    &kRSAPrivateRawDecryptEntry,
    &kMD2MethodEntry,
    &kMD5MethodEntry,
    &kSHA1MethodEntry,
    nullptr,
};

}  // namespace crypto
