#pragma once
// The attributes object of the certificate library: a set of X.501 attributes (a type and its
// values), kept as the DER of the set and as a list of entries.
#include <cstdint>

#include "crypto/ber_codec.h"
#include "crypto/cert_objects.h"

namespace crypto {

constexpr uint32_t kAttributesObjectTag = 1996;

struct AttributesObject;

struct PostalAddressLine {
  uint32_t stringTag = 0;
  const unsigned char* text = nullptr;  // points into the attributes object
  uint32_t length = 0;
};
struct PostalAddress {
  uint32_t lineCount = 0;  // 1 to 6
  PostalAddressLine lines[6];
};

int C_CreateAttributesObject(AttributesObject** object);
void C_DestroyAttributesObject(AttributesObject** object);
int C_SetAttributesBER(AttributesObject* object, const unsigned char* data, uint32_t len);
int C_GetAttributesBER(AttributesObject* object, const unsigned char** data, uint32_t* len);
int C_GetAttributeTypeCount(AttributesObject* object, uint32_t* count);
int C_GetAttributeType(AttributesObject* object, uint32_t index, const unsigned char** oid, uint32_t* oidLen);
int C_GetAttributeValueCount(AttributesObject* object, const unsigned char* oid, uint32_t oidLen, uint32_t* count);
// The full encoding of value `index` of the attribute.
int C_GetAttributeValueDER(AttributesObject* object, const unsigned char* oid, uint32_t oidLen, uint32_t index,
                           const unsigned char** data, uint32_t* len);
// The value's identifier octet and content octets.
int C_GetStringAttribute(AttributesObject* object, const unsigned char* oid, uint32_t oidLen, uint32_t index,
                         unsigned* stringTag, const unsigned char** text, uint32_t* len);
// Value `index` of postalAddress (2.5.4.16).
int C_GetPostalAddressValue(PostalAddress* address, AttributesObject* object, uint32_t index);

// For the subject-directory-attributes extension: the content octets of the SET encoding, and
// setting the object from such content.
int AttributesGetSetContent(AttributesObject* object, BERBytes* content);
int AttributesSetFromSetContent(AttributesObject* object, const unsigned char* content, uint32_t len);

}  // namespace crypto
