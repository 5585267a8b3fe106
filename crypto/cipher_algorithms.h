#pragma once
// The symmetric cipher algorithms as algorithm info types, and their method entries.
//   AlgInfoDESCBC, AlgInfoDESCBCPad  caller data: pointer to the 8-byte IV
//   AlgInfoRC4                       no caller data
//   AlgInfoPBEMD5DESCBC              caller data: PBEParameters* (8-byte salt, iteration count)
//   AlgInfoPBEMD5DESCBCBER           caller data: DataItem* of the DER AlgorithmIdentifier of
//                                    pbeWithMD5AndDES-CBC (1.2.840.113549.1.5.3)
#include "crypto/cipher_handler.h"
#include "crypto/info_types.h"
#include "crypto/method_chooser.h"

namespace crypto {

int GetAlgInfoDESCBC(const AlgorithmInfoType** type);
int GetAlgInfoDESCBCPad(const AlgorithmInfoType** type);
int GetAlgInfoRC4(const AlgorithmInfoType** type);
int GetAlgInfoPBEMD5DESCBC(const AlgorithmInfoType** type);
int GetAlgInfoPBEMD5DESCBCBER(const AlgorithmInfoType** type);

extern const MethodEntry kDESCBCDecryptEntry;
extern const MethodEntry kDESCBCEncryptEntry;
extern const MethodEntry kRC4DecryptEntry;
extern const MethodEntry kRC4EncryptEntry;

}  // namespace crypto
