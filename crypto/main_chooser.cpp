#include "crypto/method_chooser.h"

namespace crypto {

// Rows in search order: for each algorithm and direction the first method that accepts the
// key wins.
const MethodEntry* const MainChooser[] = {
    nullptr,
};

const MethodEntry* const CertSignatureChooser[] = {
    nullptr,
};

}  // namespace crypto
