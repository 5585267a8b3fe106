/*
 * Defines the DER templates for the toolkit's key formats and the calls that run them through
 * DerDecode and DerEncode. Each template is a flat array in which Open starts a constructed
 * element and End closes it. The numbers given to Item, Whole, Unsigned and Version are indexes
 * into a caller's slot array, whose entry 0 stays null because slot 0 means "store nothing".
 * Callers encode an absent parameters element by passing a null slot. KeepEncodingInObject and
 * StripLeadingZeros move results into a ToolkitObject's memory.
 */
#include "crypto/der_key_formats.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
constexpr uint32_t kSequence = 0x30;
constexpr uint32_t kInteger = 0x02;
constexpr uint32_t kBitString = 0x03;
constexpr uint32_t kOctetString = 0x04;
constexpr uint32_t kObjectIdentifier = 0x06;

// An entry with no slot and no functions is a constructed element whose members follow it up to
// the matching End.
constexpr DerTemplateEntry Open(uint32_t tag) { return {tag, nullptr, nullptr, 0}; }
constexpr DerTemplateEntry End() { return {kDerEnd, nullptr, nullptr, 0}; }
constexpr DerTemplateEntry Item(uint32_t tag, uint32_t slot) { return {tag, DerItemDecode, DerItemEncode, slot}; }
// With no functions, decoding stores the whole element, tag and length included, and encoding
// copies the slot's DataItem as a complete element.
constexpr DerTemplateEntry Whole(uint32_t tag, uint32_t slot) { return {tag, nullptr, nullptr, slot}; }
constexpr DerTemplateEntry Unsigned(uint32_t slot) {
  return {kInteger, DerUnsignedIntegerDecode, DerUnsignedIntegerEncode, slot};
}
// Decoding compares against the value the slot already holds, and encoding writes that same value.
// Both key info formats point slot 1 at kVersionZero.
constexpr DerTemplateEntry Version(uint32_t slot) { return {kInteger, DerVersionDecode, DerSmallIntegerEncode, slot}; }

// An empty parameters item means "no parameters element".
const DataItem* PresentOrNull(const DataItem* item) {
  return item != nullptr && item->len != 0 ? item : nullptr;
}

const uint16_t kVersionZero = 0;
}  // namespace

const DerTemplateEntry kRSAPublicKeyTemplate[] = {Open(kSequence), Unsigned(1), Unsigned(2), End()};

// kDerAny accepts any tag for the parameters, and kDerOptional lets them be missing.
const DerTemplateEntry kPublicKeyInfoTemplate[] = {
    Open(kSequence),
    Open(kSequence),
    Item(kObjectIdentifier, 1),
    Whole(kDerAny | kDerOptional, 2),
    End(),
    {kBitString, DerBitStringDecode, DerBitStringEncode, 3},
    End(),
};

const DerTemplateEntry kPrivateKeyInfoTemplate[] = {
    Open(kSequence), Version(1),           Open(kSequence), Item(kObjectIdentifier, 2), Whole(kDerAny | kDerOptional, 3),
    End(),           Item(kOctetString, 4), End(),
};

const DerTemplateEntry kAlgorithmIdentifierTemplate[] = {
    Open(kSequence), Item(kObjectIdentifier, 1), Whole(kDerAny, 2), End()};

const DerTemplateEntry kDigestInfoTemplate[] = {Open(kSequence), Whole(kSequence, 1), End(), Item(kOctetString, 2),
                                                End()};

// The first INTEGER is optional. Its decode function sets the present field only when it actually
// reads a value.
const DerTemplateEntry kPasswordParametersTemplate[] = {
    Open(kSequence),
    {kInteger | kDerOptional, DerFlaggedSmallIntegerDecode, DerFlaggedSmallIntegerEncode, 1},
    Item(kOctetString, 2),
    {kInteger, DerSmallIntegerDecode, DerSmallIntegerEncode, 3},
    End(),
};

const DerTemplateEntry kRSAPrivateKeyTemplate[] = {
    Open(kSequence), Version(1),  Unsigned(2), Unsigned(3), Unsigned(4), Unsigned(5),
    Unsigned(6),     Unsigned(7), Unsigned(8), Unsigned(9), End(),
};

int DecodeSubjectKeyInfo(DataItem* identifier, DataItem* parameters, DerBits* keyBits, const unsigned char* data,
                         uint32_t len) {
  *parameters = DataItem{};
  // Index 0 is never read, because entries with slot 0 store nothing.
  void* const slots[] = {nullptr, identifier, parameters, keyBits};
  return DerDecode(nullptr, kPublicKeyInfoTemplate, slots, data, len);
}

int EncodeSubjectKeyInfo(DataItem* out, const DataItem& identifier, const DataItem* parameters,
                         const DerBits& keyBits) {
  // Null or empty parameters become a null slot, which the encoder treats as "leave the optional
  // element out".
  void* const slots[] = {nullptr, const_cast<DataItem*>(&identifier),
                         const_cast<DataItem*>(PresentOrNull(parameters)), const_cast<DerBits*>(&keyBits)};
  return DerEncode(out, kPublicKeyInfoTemplate, slots);
}

int DecodePrivateKeyInfo(DataItem* identifier, DataItem* parameters, DataItem* privateKey, const unsigned char* data,
                         uint32_t len, uint32_t* consumed) {
  *parameters = DataItem{};
  // The version slot is an expected value that DerVersionDecode only reads; the cast just fits the
  // slot array's type.
  void* const slots[] = {nullptr, const_cast<uint16_t*>(&kVersionZero), identifier, parameters, privateKey};
  return DerDecode(consumed, kPrivateKeyInfoTemplate, slots, data, len);
}

int EncodePrivateKeyInfo(DataItem* out, const DataItem& identifier, const DataItem* parameters,
                         const DataItem& privateKey) {
  void* const slots[] = {nullptr, const_cast<uint16_t*>(&kVersionZero), const_cast<DataItem*>(&identifier),
                         const_cast<DataItem*>(PresentOrNull(parameters)), const_cast<DataItem*>(&privateKey)};
  return DerEncode(out, kPrivateKeyInfoTemplate, slots);
}

// *encoded is emptied before anything can fail, so on every path the bytes end up owned either by
// the object or by this function's wipe-and-free. On success the object's resources hold the
// block, and the DataItem describing it lives in the object as well.
int KeepEncodingInObject(ToolkitObject* object, DataItem* encoded, void** value) {
  const DataItem bytes = *encoded;
  *encoded = DataItem{};
  void* item = nullptr;
  int status = AllocInObject(object, &item, sizeof(DataItem));
  if (status == kOk) status = object->resources.Add(bytes.data, bytes.len, nullptr);
  if (status != kOk) {
    ZeroAndFree(bytes.data, bytes.len);
    return status;
  }
  *static_cast<DataItem*>(item) = bytes;
  *value = item;
  return kOk;
}

// Example: 00 00 7F is copied as the single byte 7F, and an all-zero item becomes an empty copy.
// If a copy fails partway, the earlier items have already been replaced.
int StripLeadingZeros(ToolkitObject* object, DataItem* items, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* p = items[i].data;
    uint32_t len = items[i].len;
    while (len > 0 && *p == 0) {
      ++p;
      --len;
    }
    void* copy = nullptr;
    if (int status = AllocCopyInObject(object, &copy, p, len); status != kOk) return status;
    items[i] = DataItem{static_cast<unsigned char*>(copy), len};
  }
  return kOk;
}

}  // namespace crypto
