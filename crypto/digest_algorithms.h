#pragma once
// The digest algorithms MD2, MD5 and SHA-1 as algorithm info types (each records itself with no
// value and makes a DigestHandler) and as method entries for the choosers.
#include "crypto/info_types.h"
#include "crypto/method_chooser.h"

namespace crypto {

int GetAlgInfoMD2(const AlgorithmInfoType** type);
int GetAlgInfoMD5(const AlgorithmInfoType** type);
int GetAlgInfoSHA1(const AlgorithmInfoType** type);

extern const MethodEntry kMD2MethodEntry;
extern const MethodEntry kMD5MethodEntry;
extern const MethodEntry kSHA1MethodEntry;

}  // namespace crypto
