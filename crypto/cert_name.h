#pragma once
// The name object of the certificate library: an X.501 distinguished name as a list of
// attribute-value assertions (AVAs), with the library's rules on which string types and
// lengths each known attribute type may carry.
#include <cstdint>

#include "crypto/cert_objects.h"

namespace crypto {

constexpr uint32_t kNameObjectTag = 1998;

// String tags of AVA values.
constexpr unsigned kPrintableString = 19;
constexpr unsigned kT61String = 20;
constexpr unsigned kIA5String = 22;
constexpr unsigned kBMPString = 30;

struct NameObject;

int C_CreateNameObject(NameObject** name);
void C_DestroyNameObject(NameObject** name);
// Decodes the name and keeps a copy of the input as its encoding. On failure the name keeps
// what it held before.
int C_SetNameBER(NameObject* name, const unsigned char* data, uint32_t len);
// The encoding (owned by the name, valid until the next change); a name set from BER returns
// the very bytes it was given.
int C_GetNameBER(NameObject* name, const unsigned char** data, uint32_t* len);
int C_GetNameAVACount(NameObject* name, uint32_t* count);
// Pointers into the name. `length` is in characters (BMPString values: half the octets).
int C_GetNameAVA(NameObject* name, uint32_t index, const unsigned char** oid, uint32_t* oidLen, unsigned* stringTag,
                 const unsigned char** value, uint32_t* length, int* newRDN);
int C_ResetName(NameObject* name);

// 1 when every octet is in the PrintableString set (letters, digits, space and '()+,-./:=?).
bool IsPrintableStringText(const unsigned char* text, uint32_t len);

}  // namespace crypto
