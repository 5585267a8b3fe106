#pragma once
// RSA key info types.
//   KeyInfoRSAPublic      value: RSAPublicKeyValue* (components without leading zero bytes);
//                         derived from a private record holding modulus and public exponent
//   KeyInfoRSAPublicBER   value: DataItem* of the DER subject public key info; AddInfo decodes it
//                         into KeyInfoRSAPublic, GetInfo encodes KeyInfoRSAPublic (rsa_public_key_der.cpp)
//   KeyInfoRSAPrivateCRT  value: RSAPrivateRecord*; filled only by BuildRSAPrivateRecord
#include <cstdint>

#include "crypto/data_item.h"
#include "crypto/info_types.h"

namespace crypto {

struct KeyObject;

struct RSAPublicKeyValue {
  DataItem modulus;
  DataItem publicExponent;
};

// The eight components of an RSA private key, in this order.
enum RSAComponent : int {
  kRSAModulus,
  kRSAPublicExponent,
  kRSAPrivateExponent,
  kRSAPrime1,
  kRSAPrime2,
  kRSAExponent1,    // d mod (p - 1)
  kRSAExponent2,    // d mod (q - 1)
  kRSACoefficient,  // q^-1 mod p
  kRSAComponentCount
};

struct RSAPrivateRecord {
  DataItem component[kRSAComponentCount];
};

int GetKeyInfoRSAPublic(const KeyInfoType** type);
int GetKeyInfoRSAPublicBER(const KeyInfoType** type);
int GetKeyInfoRSAPrivateCRT(const KeyInfoType** type);

// Copies the eight components (without leading zero bytes) into key memory and stores the
// record under KeyInfoRSAPrivateCRT. 526 when the key already holds info.
int BuildRSAPrivateRecord(KeyObject* key, const DataItem components[kRSAComponentCount]);
// Copies the components whose bit (1 << RSAComponent) is in `wanted` into out; 542 when one of
// them is empty.
int ReadRSAPrivateRecord(const RSAPrivateRecord* record, unsigned wanted, RSAPrivateRecord* out);

// Stores a copy of the bytes without their leading zero bytes in key memory.
int CopyStrippedToKey(KeyObject* key, const DataItem& source, DataItem* out);
// Stores KeyInfoRSAPublic from the two components (used by the DER public key info).
int StoreRSAPublicKey(KeyObject* key, const DataItem& modulus, const DataItem& publicExponent);

// Bit length of a big-endian byte string: leading zero bytes skipped, then the top 1 bit.
uint32_t OctetBitLength(const DataItem& value);

}  // namespace crypto
