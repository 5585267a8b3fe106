// The element functions of the template codec: how each kind of element's contents map to
// and from the caller's slot.
#include "crypto/der_codec.h"
#include "crypto/der_encoder.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Contents of a non-negative INTEGER without leading zero bytes; 524 for empty or negative.
int UnsignedContents(const DerElement& element, DataItem* value) {
  // Empty contents, or a set top bit (a negative two's-complement value), are refused. The loop
  // then drops sign padding: contents 00 80 become the single byte 80, and contents 00 become an
  // empty item with null data.
  if (element.contentsLen == 0 || (element.contents[0] & 0x80) != 0) return kErrData;
  const unsigned char* p = element.contents;
  uint32_t len = element.contentsLen;
  while (len > 0 && *p == 0) {
    ++p;
    --len;
  }
  *value = DataItem{len == 0 ? nullptr : const_cast<unsigned char*>(p), len};
  return kOk;
}

// Reads a non-negative INTEGER of at most two significant bytes, big-endian. For example, 00 01 00
// strips to 01 00 and gives 256, while three significant bytes are refused.
int SmallValue(const DerElement& element, uint16_t* value) {
  DataItem item;
  if (int status = UnsignedContents(element, &item); status != kOk) return status;
  if (item.len > 2) return kErrData;
  uint16_t v = 0;
  for (uint32_t i = 0; i < item.len; ++i) v = static_cast<uint16_t>((v << 8) | item.data[i]);
  *value = v;
  return kOk;
}

// Leading zeros are dropped, then one 00 prefix byte is added when nothing is left (zero encodes
// as 02 01 00) or when the first byte has its top bit set (80 becomes 00 80). The magnitude bytes
// are stored by pointer, so they must stay valid until Finish.
int EncodeUnsigned(DerEncoder* encoder, unsigned identifier, const unsigned char* bytes, uint32_t len) {
  while (len > 0 && *bytes == 0) {
    ++bytes;
    --len;
  }
  static const unsigned char kZero = 0;
  const bool needsZero = len == 0 || (bytes[0] & 0x80) != 0;
  return encoder->AddContents(identifier, &kZero, needsZero ? 1 : 0, bytes, len);
}

}  // namespace

// Stores only the contents, without tag and length, pointing into the decoded data.
int DerItemDecode(const DerElement& element, void* slot) {
  *static_cast<DataItem*>(slot) = DataItem{const_cast<unsigned char*>(element.contents), element.contentsLen};
  return kOk;
}

int DerItemEncode(DerEncoder* encoder, unsigned identifier, uint32_t, const void* value) {
  const auto* item = static_cast<const DataItem*>(value);
  return encoder->AddContents(identifier, nullptr, 0, item->data, item->len);
}

int DerUnsignedIntegerDecode(const DerElement& element, void* slot) {
  return UnsignedContents(element, static_cast<DataItem*>(slot));
}

int DerUnsignedIntegerEncode(DerEncoder* encoder, unsigned identifier, uint32_t, const void* value) {
  const auto* item = static_cast<const DataItem*>(value);
  return EncodeUnsigned(encoder, identifier, item->data, item->len);
}

int DerSmallIntegerDecode(const DerElement& element, void* slot) {
  return SmallValue(element, static_cast<uint16_t*>(slot));
}

int DerSmallIntegerEncode(DerEncoder* encoder, unsigned identifier, uint32_t, const void* value) {
  const uint16_t v = *static_cast<const uint16_t*>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  // The bytes must outlive the encoder's piece list: they go in as prefix bytes, copied.
  const unsigned char* p = bytes;
  uint32_t len = 2;
  while (len > 0 && *p == 0) {
    ++p;
    --len;
  }
  unsigned char prefix[3] = {0, 0, 0};
  uint32_t prefixLen = 0;
  // Example: 0x0080 strips to 80 and becomes 00 80, 0 becomes the single byte 00, and 0x1234 stays
  // 12 34. The result never exceeds the three prefix bytes.
  if (len == 0 || (p[0] & 0x80) != 0) prefix[prefixLen++] = 0;
  for (uint32_t i = 0; i < len; ++i) prefix[prefixLen++] = p[i];
  return encoder->AddContents(identifier, prefix, prefixLen, nullptr, 0);
}

// present is set only after a successful read. When the optional element is absent the flag stays
// as the caller left it, because StoreAbsent skips entries that have a decode function.
int DerFlaggedSmallIntegerDecode(const DerElement& element, void* slot) {
  auto* flagged = static_cast<DerFlaggedValue*>(slot);
  if (int status = SmallValue(element, &flagged->value); status != kOk) return status;
  flagged->present = 1;
  return kOk;
}

// Encodes value alone; the present flag is not consulted.
int DerFlaggedSmallIntegerEncode(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value) {
  return DerSmallIntegerEncode(encoder, identifier, flags, &static_cast<const DerFlaggedValue*>(value)->value);
}

// The slot holds the expected version rather than receiving one, so any other decoded value is an
// error.
int DerVersionDecode(const DerElement& element, void* slot) {
  uint16_t version = 0;
  if (int status = SmallValue(element, &version); status != kOk) return status;
  return version == *static_cast<const uint16_t*>(slot) ? kOk : kErrData;
}

// The first contents byte counts the unused low bits of the last byte, from 0 to 7. A nonzero
// count with no bytes after it is refused, and the stored data starts after the count byte.
int DerBitStringDecode(const DerElement& element, void* slot) {
  if (element.contentsLen == 0) return kErrData;
  const unsigned unused = element.contents[0];
  if (unused > 7 || (unused != 0 && element.contentsLen == 1)) return kErrData;
  *static_cast<DerBits*>(slot) =
      DerBits{const_cast<unsigned char*>(element.contents + 1), element.contentsLen - 1, unused};
  return kOk;
}

int DerBitStringEncode(DerEncoder* encoder, unsigned identifier, uint32_t, const void* value) {
  const auto* bits = static_cast<const DerBits*>(value);
  if (bits->unusedBits > 7 || (bits->unusedBits != 0 && bits->len == 0)) return kErrBadValue;
  const unsigned char unused = static_cast<unsigned char>(bits->unusedBits);
  // The count byte goes in as a copied prefix, and the bit bytes by pointer.
  return encoder->AddContents(identifier, &unused, 1, bits->data, bits->len);
}

}  // namespace crypto
