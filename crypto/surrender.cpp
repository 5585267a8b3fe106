/*
 * Asks the caller's callback whether to stop; a context without a callback lets the operation
 * continue.
 */
#include "crypto/surrender.h"

#include "crypto/toolkit_status.h"

namespace crypto {

int CheckSurrender(const SurrenderContext* surrender) {
  if (surrender == nullptr || surrender->callback == nullptr) return kLowOk;
  return surrender->callback(surrender->callerData) != 0 ? kLowCancelled : kLowOk;
}

}  // namespace crypto
