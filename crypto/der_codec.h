#pragma once
// The toolkit's template-driven DER codec for its key and algorithm formats. A template is a
// constant array of entries describing the structure; the caller passes an array of slots
// (pointers to its own variables) that receive the decoded pieces or supply the values to
// encode. Decoding accepts BER, indefinite lengths included; encoding produces DER.
#include <cstdint>

#include "crypto/data_item.h"

namespace crypto {

constexpr uint32_t kDerAny = 29;          // pseudo-tag: any element
constexpr uint32_t kDerEnd = 30;          // pseudo-tag: end of the members of the entry before
constexpr uint32_t kDerOptional = 0x100;  // flag: the element may be absent
constexpr uint32_t kDerConstructed = 0x20;

constexpr uint32_t kDerMaxEncoding = 32767;

// One element as the decoder found it.
struct DerElement {
  unsigned identifier;  // first identifier octet
  const unsigned char* start;
  uint32_t length;  // identifier, length octets and contents (and end-of-contents bytes)
  const unsigned char* contents;
  uint32_t contentsLen;
};

class DerEncoder;

using DerDecodeFunction = int (*)(const DerElement& element, void* slot);
using DerEncodeFunction = int (*)(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value);

struct DerTemplateEntry {
  uint32_t tagAndFlags;  // identifier octet or pseudo-tag, plus kDerOptional
  DerDecodeFunction decode;
  DerEncodeFunction encode;
  uint32_t slot;  // index into the caller's slot array; 0 stores nothing
};

// True for a constructed entry, which is followed by its members and an end entry.
inline bool DerHasMembers(const DerTemplateEntry& entry) {
  const uint32_t tag = entry.tagAndFlags & 0xff;
  return tag != kDerAny && tag != kDerEnd && (tag & kDerConstructed) != 0;
}

// Index just past the entry at `i`, its members and their end entry.
inline uint32_t DerSkipEntry(const DerTemplateEntry* entries, uint32_t i) {
  if (!DerHasMembers(entries[i])) return i + 1;
  uint32_t at = i + 1;
  while ((entries[at].tagAndFlags & 0xff) != kDerEnd) at = DerSkipEntry(entries, at);
  return at + 1;
}

// Slot types of the element functions.
struct DerBits {
  unsigned char* data;
  uint32_t len;
  uint32_t unusedBits;
};

struct DerFlaggedValue {
  uint32_t present;
  uint16_t value;
};

// Element functions (decode: contents to slot; encode: slot to contents).
int DerItemDecode(const DerElement& element, void* slot);  // slot: DataItem*
int DerItemEncode(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value);
// Non-negative INTEGER without its leading zero bytes (value 0: an empty item). Slot: DataItem*.
int DerUnsignedIntegerDecode(const DerElement& element, void* slot);
int DerUnsignedIntegerEncode(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value);
// INTEGER of at most 16 bits. Slot: uint16_t*.
int DerSmallIntegerDecode(const DerElement& element, void* slot);
int DerSmallIntegerEncode(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value);
// As the small integer, and marks the value present. Slot: DerFlaggedValue*.
int DerFlaggedSmallIntegerDecode(const DerElement& element, void* slot);
int DerFlaggedSmallIntegerEncode(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value);
// A small integer that must equal the value the slot points at. Slot: uint16_t*.
int DerVersionDecode(const DerElement& element, void* slot);
// Slot: DerBits*.
int DerBitStringDecode(const DerElement& element, void* slot);
int DerBitStringEncode(DerEncoder* encoder, unsigned identifier, uint32_t flags, const void* value);

// 0 and the pieces in the slots (pointing into `data`), the outer element's length in
// *outLen when asked; 524 for any mismatch. Bytes after the outer element are ignored.
int DerDecode(uint32_t* outLen, const DerTemplateEntry* entries, void* const* slots, const unsigned char* data,
              uint32_t len);
// 0 and a new ToolkitMalloc block with the DER in *out (which must be empty, else 520); 537
// beyond 32767 bytes; 520 for a required value that is missing; 518.
int DerEncode(DataItem* out, const DerTemplateEntry* entries, void* const* slots);
// As DerEncode into the caller's buffer; 536 when the capacity is smaller.
int DerEncodeToBuffer(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const DerTemplateEntry* entries,
                      void* const* slots);

}  // namespace crypto
