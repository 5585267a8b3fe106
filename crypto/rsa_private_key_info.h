#pragma once
// RSA private keys as the certificate library hands them to the toolkit, and its key type.
//   KeyInfoRSAPrivate     value: RSAPrivateRecord* of the eight components (modulus, public
//                         exponent, private exponent, prime 1, prime 2, exponent 1, exponent 2,
//                         coefficient); AddInfo takes a DataItem[8]
//   KeyInfoRSAPrivateBER  value: DataItem* of the DER PKCS #8 PrivateKeyInfo (rsaEncryption,
//                         NULL parameters, PKCS #1 RSAPrivateKey version 0); AddInfo takes a
//                         DataItem* of it and refuses other algorithms with 542
// Both fill the private record (KeyInfoRSAPrivateCRT) that the RSA methods use.
#include "crypto/info_types.h"

namespace crypto {

int GetKeyInfoRSAPrivate(const KeyInfoType** type);
int GetKeyInfoRSAPrivateBER(const KeyInfoType** type);

// A key type of the certificate library: the info types through which a key of that kind
// enters the toolkit and the PKCS #1 algorithms that use it.
struct KeyType {
  int id;
  KeyInfoGetter publicKeyInfo;   // DER subject public key info
  KeyInfoGetter privateKeyInfo;  // DER private key info
  AlgorithmInfoGetter publicAlgorithm;
  AlgorithmInfoGetter privateAlgorithm;
};

constexpr int kRSAKeyTypeId = 3;
extern const KeyType RSAKeyType;
// The library's key types, null-terminated; RSA is the only one.
extern const KeyType* const KeyTypeList[];

}  // namespace crypto
