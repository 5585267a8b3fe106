#pragma once
// Status codes of the crypto toolkit. Every operation returns one of these (0 for success);
// the algorithm methods below the object frame report small "low codes" that the frame
// translates with LowCodeToStatus.
#include <cstdint>

namespace crypto {

enum Status : int {
  kOk = 0,
  kErrAlgorithmInfoSet = 512,      // the algorithm object already holds info
  kErrLowCode15 = 513,
  kErrNotInitialised = 514,        // update or final before a successful init
  kErrNoHandler = 515,             // the algorithm object holds no info
  kErrAlgorithmObject = 516,       // invalid algorithm object
  kErrUnsupported = 517,
  kErrNoMemory = 518,
  kErrCancelled = 519,             // the surrender callback asked to stop
  kErrBadValue = 520,              // bad or missing value for an encoding
  kErrLowCode3 = 521,
  kErrLowCode4 = 522,
  kErrSearchStop = 523,            // ends a method search; never produced by the toolkit
  kErrData = 524,                  // malformed input, bad padding, bad character, out of range
  kErrInputLength = 525,           // partial block, too long for the block, truncated
  kErrKeyInfoSet = 526,            // the key object already holds info
  kErrLowCode13 = 527,
  kErrKeyLength = 528,
  kErrNoKeyInfo = 529,
  kErrKeyObject = 530,             // invalid or null key object
  kErrAlgorithmInfoGetter = 531,
  kErrUnused532 = 532,
  kErrKeySize = 533,               // key size out of range
  kErrCipherState = 534,           // cipher not keyed or not ready
  kErrNotAvailable = 535,
  kErrOutputLength = 536,          // output buffer too small
  kErrEncodingTooLong = 537,
  kErrRandomNotInitialised = 538,
  kErrRandomObject = 539,
  kErrSignature = 540,             // signature does not verify
  kErrAlgorithmInfo = 541,         // wrong algorithm info or parameters
  kErrKeyInfo = 542,               // wrong key info
  kErrNoMethod = 545,              // no method of the chooser fits
};

// Low codes returned by the algorithm methods and the integer arithmetic.
enum LowCode : int {
  kLowOk = 0,
  kLowCancelled = 1,
  kLowCode3 = 3,
  kLowCode4 = 4,
  kLowData = 5,
  kLowInputLength = 6,
  kLowKeySize = 7,
  kLowNotAvailable = 9,
  kLowOutputLength = 10,
  kLowCipherState = 11,
  kLowKeyLength = 12,
  kLowCode13 = 13,
  kLowCode15 = 15,
  kLowNoMemory = 128,
};

int LowCodeToStatus(int lowCode);

}  // namespace crypto
