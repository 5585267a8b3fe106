/*
 * Gives record-only algorithm types their behaviour: adding caches the type itself with no value,
 * and getting a value always fails.
 */
#include "crypto/info_types.h"

#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

int RecordOnlyAlgorithmInfo::AddInfo(AlgorithmObject* object, const void* /*callerData*/) const {
  return AddInfoToCache(object, this, nullptr);
}

int RecordOnlyAlgorithmInfo::GetInfo(void** /*value*/, AlgorithmObject* /*object*/) const {
  return kErrAlgorithmInfo;
}

}  // namespace crypto
