#pragma once
// RSA signature algorithms named by their DER AlgorithmIdentifier (md2WithRSAEncryption,
// md5WithRSAEncryption, sha1WithRSAEncryption with NULL parameters), as the certificate library
// finds them in certificates. AddInfo takes a DataItem* of the AlgorithmIdentifier: 541 when
// it names another algorithm, 524 unless the parameters are exactly NULL. The handler is the
// one of the inner type (GetAlgInfoMD2WithRSA ...); GetInfo encodes the identifier again.
#include "crypto/info_types.h"

namespace crypto {

int GetAlgInfoMD2WithRSABER(const AlgorithmInfoType** type);
int GetAlgInfoMD5WithRSABER(const AlgorithmInfoType** type);
int GetAlgInfoSHA1WithRSABER(const AlgorithmInfoType** type);

}  // namespace crypto
