#pragma once
// The toolkit's ASN.1 key and algorithm formats as templates of the DER codec, with the
// decode and encode calls built on them. Decoded pieces point into the caller's data.
#include <cstdint>

#include "crypto/data_item.h"
#include "crypto/der_codec.h"

namespace crypto {

struct ToolkitObject;

// SEQUENCE {INTEGER modulus [1], INTEGER public exponent [2]}
extern const DerTemplateEntry kRSAPublicKeyTemplate[];
// SEQUENCE {SEQUENCE {OBJECT IDENTIFIER [1], ANY OPTIONAL [2]}, BIT STRING [3]}
extern const DerTemplateEntry kPublicKeyInfoTemplate[];
// SEQUENCE {INTEGER version [1] (must be 0), SEQUENCE {OBJECT IDENTIFIER [2], ANY OPTIONAL [3]},
//           OCTET STRING [4]}
extern const DerTemplateEntry kPrivateKeyInfoTemplate[];
// SEQUENCE {OBJECT IDENTIFIER [1], ANY [2]}
extern const DerTemplateEntry kAlgorithmIdentifierTemplate[];
// SEQUENCE {SEQUENCE [1] (whole), OCTET STRING [2]}
extern const DerTemplateEntry kDigestInfoTemplate[];
// SEQUENCE {INTEGER OPTIONAL [1] (flagged), OCTET STRING [2], INTEGER [3] (16 bits)}
extern const DerTemplateEntry kPasswordParametersTemplate[];
// SEQUENCE {INTEGER version [1] (must be 0), INTEGER [2] ... INTEGER [9]}: the PKCS #1
// RSAPrivateKey with its eight components.
extern const DerTemplateEntry kRSAPrivateKeyTemplate[];

// Public key info: algorithm identifier contents, the parameters as a whole element (empty
// when absent) and the key bits.
int DecodeSubjectKeyInfo(DataItem* identifier, DataItem* parameters, DerBits* keyBits, const unsigned char* data,
                         uint32_t len);
// `parameters` may be null or empty: no parameters element. *out must be empty; the block is
// the caller's (ToolkitMalloc).
int EncodeSubjectKeyInfo(DataItem* out, const DataItem& identifier, const DataItem* parameters,
                         const DerBits& keyBits);

// Private key info, version 0; *consumed (when given) receives the length of the element.
int DecodePrivateKeyInfo(DataItem* identifier, DataItem* parameters, DataItem* privateKey, const unsigned char* data,
                         uint32_t len, uint32_t* consumed = nullptr);
int EncodePrivateKeyInfo(DataItem* out, const DataItem& identifier, const DataItem* parameters,
                         const DataItem& privateKey);

// Hands a block made by DerEncode to the object: the bytes join its memory and *value becomes
// a DataItem* (also in its memory) describing them. *encoded is emptied; on failure its bytes
// are wiped and freed.
int KeepEncodingInObject(ToolkitObject* object, DataItem* encoded, void** value);

// Copies each of `count` items into the object's memory without its leading 00 bytes,
// replacing the item with the copy.
int StripLeadingZeros(ToolkitObject* object, DataItem* items, uint32_t count);

}  // namespace crypto
