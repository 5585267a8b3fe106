/*
 * Stores X.501 attribute sets as a list of entries, each owning a type OID and the complete DER
 * elements of its values. Setting from BER first normalises the input to DER through the
 * attributes template. It then decodes that DER with hooks that start an entry per type and attach
 * values to the newest entry. The object changes only when the whole decode succeeds. Getters
 * return pointers into the entries and the cached encoding, and when an encoding is needed the
 * cache can rebuild it from the entries. The postal address and SET-content helpers layer on the
 * value and whole-set accessors.
 */
#include "crypto/cert_attributes.h"

#include <cstring>
#include <new>

#include "crypto/cert_name.h"
#include "crypto/cert_status.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

namespace {

struct OwnedBytes {
  unsigned char* data = nullptr;
  uint32_t len = 0;
};

struct AttributeEntry final : CertLibObject {
  OwnedBytes type;
  // Heap array of valueCapacity slots, of which the first valueCount are filled and owned.
  OwnedBytes* values = nullptr;
  uint32_t valueCount = 0;
  uint32_t valueCapacity = 0;
  ~AttributeEntry() override {
    CertLibFreeZero(&type.data, type.len);
    // Each owned buffer is freed through CertLibFreeZero with its length before the array itself
    // is deleted.
    for (uint32_t i = 0; i < valueCount; ++i) CertLibFreeZero(&values[i].data, values[i].len);
    delete[] values;
  }
  int AddValue(const unsigned char* data, uint32_t len) {
    if (valueCount == valueCapacity) {
      // Doubling: an attribute decoded from a file may carry a great many values.
      if (valueCapacity > 0x7FFFFFFF) return kCertNoMemory;
      const uint32_t capacity = valueCapacity == 0 ? 4 : valueCapacity * 2;
      auto* grown = new (std::nothrow) OwnedBytes[capacity];
      if (grown == nullptr) return kCertNoMemory;
      // Copying the pointers moves ownership of each buffer into the new array, so deleting the
      // old array frees none of them.
      for (uint32_t i = 0; i < valueCount; ++i) grown[i] = values[i];
      delete[] values;
      values = grown;
      valueCapacity = capacity;
    }
    // The value is copied, so the entry does not depend on the decode buffer.
    unsigned char* copy = CertLibDup(data, len);
    if (copy == nullptr) return kCertNoMemory;
    values[valueCount++] = {copy, len};
    return 0;
  }
};

struct AttributesDecode {
  ObjectList* list;
};

int AttributeTypeHook(const BERElement& element, void* slot) {
  auto* state = static_cast<AttributesDecode*>(slot);
  // Each type OID opens a new entry at the end of the list. The value hooks that follow attach to
  // it.
  auto* entry = new (std::nothrow) AttributeEntry();
  if (entry == nullptr) return kCertNoMemory;
  entry->type.data = CertLibDup(element.content, element.contentLen);
  entry->type.len = element.contentLen;
  if (entry->type.data == nullptr || state->list->Append(entry) == kObjectListFailed) {
    // An entry that never reached the list is deleted here, and its destructor frees any type
    // copy.
    delete entry;
    return kCertNoMemory;
  }
  return 0;
}

int AttributeValueHook(const BERElement& element, void* slot) {
  auto* state = static_cast<AttributesDecode*>(slot);
  // Values belong to the most recently added entry. Without one the input is malformed.
  auto* entry = static_cast<AttributeEntry*>(state->list->Get(state->list->Count() - 1));
  if (entry == nullptr) return kCertBadEncoding;
  // The whole value element must parse as one element that exactly fills its own extent.
  int status = BERReadHeader(nullptr, nullptr, nullptr, nullptr, element.element, element.elementLen);
  if (status != 0) return status;
  if (element.identifier == kPrintableString && !IsPrintableStringText(element.content, element.contentLen))
    return kCertStringChars;
  // The full element, including its identifier and length, is stored. This lets the encoder write
  // it back raw and lets the getters re-read its tag.
  return entry->AddValue(element.element, element.elementLen);
}

// Attributes ::= SET OF SEQUENCE { type OBJECT IDENTIFIER, values SET OF ANY }
const BERTemplateEntry kAttributesTemplate[] = {
    {0x31 | kBerOf, nullptr, nullptr, 0},
    {0x30, nullptr, nullptr, 0},
    {0x06, AttributeTypeHook, nullptr, 1},
    {0x31 | kBerOf, nullptr, nullptr, 0},
    {kBerAny, AttributeValueHook, nullptr, 1},
    {kBerEnd, nullptr, nullptr, 0},
};

// PostalAddress ::= SEQUENCE OF ANY (each line a string).
struct PostalDecode {
  PostalAddress address;
};

int PostalLineHook(const BERElement& element, void* slot) {
  auto* state = static_cast<PostalDecode*>(slot);
  // At most six lines are accepted.
  if (state->address.lineCount >= 6) return kCertBadEncoding;
  if (element.identifier != kPrintableString && element.identifier != kT61String) return kCertStringType;
  // Each line must be a PrintableString or T61String of 1 to 30 octets.
  if (element.contentLen < 1 || element.contentLen > 30) return kCertStringLength;
  if (element.identifier == kPrintableString && !IsPrintableStringText(element.content, element.contentLen))
    return kCertStringChars;
  // Lines point into the decoded value rather than being copied, so they stay valid only while
  // that value is held.
  state->address.lines[state->address.lineCount++] = {element.identifier, element.content, element.contentLen};
  return 0;
}

const BERTemplateEntry kPostalAddressTemplate[] = {
    {0x30 | kBerOf, nullptr, nullptr, 0},
    {kBerAny, PostalLineHook, nullptr, 1},
};

}  // namespace

struct AttributesObject final : CertLibObject {
  uint32_t tag = kAttributesObjectTag;
  // Holds the DER last set, or an encoding rebuilt from the entries when one is asked for.
  CachedEncoding encoding;
  ObjectList attributes;
  // The tag is cleared so that Valid rejects the object during destruction.
  ~AttributesObject() override { tag = 0; }
};

namespace {

bool Valid(const AttributesObject* object) { return object != nullptr && object->tag == kAttributesObjectTag; }

const AttributeEntry* FindAttribute(AttributesObject* object, const unsigned char* oid, uint32_t oidLen) {
  for (uint32_t i = 0; i < object->attributes.Count(); ++i) {
    const auto* entry = static_cast<const AttributeEntry*>(object->attributes.Get(i));
    // The OID bytes are compared exactly, and the first match wins.
    if (entry->type.len == oidLen && std::memcmp(entry->type.data, oid, oidLen) == 0) return entry;
  }
  return nullptr;
}

int AttributesEncode(AttributesObject* object, unsigned char** bytes, uint32_t* length) {
  BEROutput out;
  const int status = BERBuild(&out, [object](BEREncoder& encoder) {
    int result = encoder.Begin(0x31, true);
    for (uint32_t i = 0; result == 0 && i < object->attributes.Count(); ++i) {
      const auto* entry = static_cast<const AttributeEntry*>(object->attributes.Get(i));
      result = encoder.Begin(0x30, false);
      // Each attribute is written as a SEQUENCE of its type OID and a SET of its values.
      if (result == 0) result = BERPutValue(&encoder, entry->type.data, entry->type.len, 0x06);
      if (result == 0) result = encoder.Begin(0x31, true);
      for (uint32_t v = 0; result == 0 && v < entry->valueCount; ++v)
        result = encoder.PutRaw(entry->values[v].data, entry->values[v].len);
      if (result == 0) result = encoder.End();
      // The two End calls close the value SET, then the SEQUENCE.
      if (result == 0) result = encoder.End();
    }
    if (result == 0) result = encoder.End();
    return result;
  });
  *bytes = out.data;
  *length = out.len;
  return status;
}

}  // namespace

int C_CreateAttributesObject(AttributesObject** object) {
  if (object == nullptr) return kCertBadAttributes;
  *object = new (std::nothrow) AttributesObject();
  return *object == nullptr ? kCertNoMemory : 0;
}

void C_DestroyAttributesObject(AttributesObject** object) {
  // An invalid object is ignored, so a double destroy or a wrong pointer has no effect here.
  if (object == nullptr || !Valid(*object)) return;
  CertLibDestroy(object);
}

int C_SetAttributesBER(AttributesObject* object, const unsigned char* data, uint32_t len) {
  if (!Valid(object)) return kCertBadAttributes;
  if (data == nullptr) return kCertBadInput;
  if (len == 0) return kCertTruncated;
  BEROutput der;
  // The input is first normalised to DER against the template, and the decode hooks then read that
  // DER.
  int status = BERDecodeToDER(&der, kAttributesTemplate, data, len);
  if (status != 0) return status;
  ObjectList list;
  AttributesDecode state{&list};
  void* slots[2] = {nullptr, &state};
  // Decoding fills a local list, so a failure leaves the object's previous attributes and encoding
  // untouched.
  status = BERDecode(nullptr, kAttributesTemplate, slots, der.data, der.len);
  if (status != 0) {
    CertLibFreeZero(&der.data, der.len);
    return status;
  }
  // On success the new entries replace the old ones, and the previous entries move into the local
  // list.
  object->attributes.Swap(list);
  // The cache takes the DER buffer that the entries and values were decoded from.
  object->encoding.Take(der.data, der.len);
  return 0;
}

int C_GetAttributesBER(AttributesObject* object, const unsigned char** data, uint32_t* len) {
  if (!Valid(object)) return kCertBadAttributes;
  if (data == nullptr || len == nullptr) return kCertNoOutput;
  // The cache receives whether any attributes exist, along with an encoder it can call to build
  // the DER from the entries.
  return object->encoding.Get(
      object->attributes.Count() != 0,
      [object](unsigned char** bytes, uint32_t* length) { return AttributesEncode(object, bytes, length); }, data, len);
}

int C_GetAttributeTypeCount(AttributesObject* object, uint32_t* count) {
  if (!Valid(object)) return kCertBadAttributes;
  if (count == nullptr) return kCertNoOutput;
  *count = object->attributes.Count();
  return 0;
}

int C_GetAttributeType(AttributesObject* object, uint32_t index, const unsigned char** oid, uint32_t* oidLen) {
  if (!Valid(object)) return kCertBadAttributes;
  if (oid == nullptr || oidLen == nullptr) return kCertNoOutput;
  const auto* entry = static_cast<const AttributeEntry*>(object->attributes.Get(index));
  // Get yields null for an index past the last entry.
  if (entry == nullptr) return kCertIndex;
  *oid = entry->type.data;
  *oidLen = entry->type.len;
  return 0;
}

int C_GetAttributeValueCount(AttributesObject* object, const unsigned char* oid, uint32_t oidLen, uint32_t* count) {
  if (!Valid(object)) return kCertBadAttributes;
  // An empty OID is treated like a missing argument.
  if (oid == nullptr || oidLen == 0 || count == nullptr) return kCertNoOutput;
  const AttributeEntry* entry = FindAttribute(object, oid, oidLen);
  if (entry == nullptr) return kCertAttributeType;
  *count = entry->valueCount;
  return 0;
}

int C_GetAttributeValueDER(AttributesObject* object, const unsigned char* oid, uint32_t oidLen, uint32_t index,
                           const unsigned char** data, uint32_t* len) {
  if (!Valid(object)) return kCertBadAttributes;
  if (oid == nullptr || oidLen == 0 || data == nullptr || len == nullptr) return kCertNoOutput;
  const AttributeEntry* entry = FindAttribute(object, oid, oidLen);
  if (entry == nullptr) return kCertAttributeType;
  // Value indexes count from 0 within the matched attribute.
  if (index >= entry->valueCount) return kCertValueIndex;
  *data = entry->values[index].data;
  *len = entry->values[index].len;
  return 0;
}

int C_GetStringAttribute(AttributesObject* object, const unsigned char* oid, uint32_t oidLen, uint32_t index,
                         unsigned* stringTag, const unsigned char** text, uint32_t* len) {
  if (stringTag == nullptr || text == nullptr || len == nullptr) return kCertNoOutput;
  const unsigned char* value = nullptr;
  uint32_t valueLen = 0;
  int status = C_GetAttributeValueDER(object, oid, oidLen, index, &value, &valueLen);
  if (status != 0) return status;
  unsigned identifier = 0;
  uint32_t identifierLen = 0;
  BERBytes content;
  status = BERReadHeader(nullptr, &identifier, &identifierLen, &content, value, valueLen);
  if (status != 0) return status;
  // A multi-octet identifier is rejected, because string tags here are single octets.
  if (identifierLen != 1) return kCertStringType;
  *stringTag = identifier;
  *text = content.data;
  *len = content.len;
  return 0;
}

int C_GetPostalAddressValue(PostalAddress* address, AttributesObject* object, uint32_t index) {
  if (address == nullptr) return kCertNoOutput;
  // The OID content octets of the postal address attribute type.
  static const unsigned char kPostalAddressOid[] = {0x55, 0x04, 0x10};
  const unsigned char* value = nullptr;
  uint32_t valueLen = 0;
  int status = C_GetAttributeValueDER(object, kPostalAddressOid, 3, index, &value, &valueLen);
  if (status != 0) return status;
  PostalDecode state;
  void* slots[2] = {nullptr, &state};
  // The selected value is decoded as a SEQUENCE OF strings, and the line hook checks each one.
  status = BERDecode(nullptr, kPostalAddressTemplate, slots, value, valueLen);
  if (status != 0) return status;
  // An empty sequence is rejected, and the caller's address is written only on success.
  if (state.address.lineCount == 0) return kCertBadEncoding;
  *address = state.address;
  return 0;
}

int AttributesGetSetContent(AttributesObject* object, BERBytes* content) {
  const unsigned char* data = nullptr;
  uint32_t len = 0;
  int status = C_GetAttributesBER(object, &data, &len);
  if (status != 0) return status;
  // Returns the inside of the outer SET, without its header, from the current encoding.
  return BERGetContent(content, 0x31, data, len);
}

int AttributesSetFromSetContent(AttributesObject* object, const unsigned char* content, uint32_t len) {
  BEROutput wrapped;
  // The content is wrapped in a SET header so that it parses like a full attributes encoding.
  int status = BERWrap(&wrapped, content, len, 0x31);
  if (status != 0) return status;
  status = C_SetAttributesBER(object, wrapped.data, wrapped.len);
  // The object keeps the DER produced during the set, so the temporary wrapper is freed here
  // whatever the outcome.
  CertLibFreeZero(&wrapped.data, wrapped.len);
  return status;
}

}  // namespace crypto
