/*
 * Maps the low codes of the algorithm methods onto toolkit status codes one to one, for example 5
 * to 524 and 128 to 518. Any code not listed, such as 2 or 8, becomes 520.
 */
#include "crypto/toolkit_status.h"

namespace crypto {

int LowCodeToStatus(int lowCode) {
  switch (lowCode) {
    case kLowOk: return kOk;
    case kLowCancelled: return kErrCancelled;
    case kLowCode3: return kErrLowCode3;
    case kLowCode4: return kErrLowCode4;
    case kLowData: return kErrData;
    case kLowInputLength: return kErrInputLength;
    case kLowKeySize: return kErrKeySize;
    case kLowNotAvailable: return kErrNotAvailable;
    case kLowOutputLength: return kErrOutputLength;
    case kLowCipherState: return kErrCipherState;
    case kLowKeyLength: return kErrKeyLength;
    case kLowCode13: return kErrLowCode13;
    case kLowCode15: return kErrLowCode15;
    case kLowNoMemory: return kErrNoMemory;
    default: return kErrBadValue;
  }
}

}  // namespace crypto
