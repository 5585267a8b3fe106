// Decoding side of the template codec: header parsing (BER, indefinite lengths included) and
// the walk of a template against the elements.
#include "crypto/der_codec.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Indefinite-length elements nest through recursion; deeper input is refused rather than
// allowed to exhaust the stack.
constexpr int kMaxNesting = 64;

uint32_t Tag(const DerTemplateEntry& entry) { return entry.tagAndFlags & 0xff; }
bool IsOptional(const DerTemplateEntry& entry) { return (entry.tagAndFlags & kDerOptional) != 0; }
// True when some member entry of the constructed entry at `i` stores into a slot.
bool MembersWantSomething(const DerTemplateEntry* entries, uint32_t i) {
  const uint32_t end = DerSkipEntry(entries, i) - 1;
  for (uint32_t at = i + 1; at < end; ++at) {
    if (entries[at].slot != 0) return true;
  }
  return false;
}

// Parses the element at the start of [data, data + len).
int ParseElement(const unsigned char* data, uint32_t len, DerElement* element, int depth) {
  if (depth > kMaxNesting || len == 0) return kErrData;
  uint32_t pos = 1;
  if ((data[0] & 0x1f) == 0x1f) {
    while (pos < len && (data[pos] & 0x80) != 0) ++pos;
    ++pos;  // last byte of the tag number
  }
  if (pos >= len) return kErrData;
  const unsigned lengthOctet = data[pos++];
  uint32_t contentsLen = 0;
  if (lengthOctet < 0x80) {
    contentsLen = lengthOctet;
  } else if (lengthOctet == 0x81 || lengthOctet == 0x82) {
    const uint32_t count = lengthOctet & 0x7f;
    if (len - pos < count) return kErrData;
    for (uint32_t i = 0; i < count; ++i) contentsLen = (contentsLen << 8) | data[pos++];
  } else if (lengthOctet == 0x80) {
    if ((data[0] & kDerConstructed) == 0) return kErrData;
    // Walk the contained elements up to the end-of-contents bytes.
    uint32_t at = pos;
    for (;;) {
      if (len - at >= 2 && data[at] == 0 && data[at + 1] == 0) break;
      if (at >= len) return kErrData;
      DerElement child;
      if (int status = ParseElement(data + at, len - at, &child, depth + 1); status != kOk) return status;
      at += child.length;
    }
    *element = DerElement{data[0], data, at + 2, data + pos, at - pos};
    return kOk;
  } else {
    return kErrData;
  }
  if (len - pos < contentsLen) return kErrData;
  *element = DerElement{data[0], data, pos + contentsLen, data + pos, contentsLen};
  return kOk;
}

void StoreAbsent(const DerTemplateEntry& entry, void* const* slots) {
  if (entry.slot == 0 || slots[entry.slot] == nullptr || entry.decode != nullptr) return;
  *static_cast<DataItem*>(slots[entry.slot]) = DataItem{};
}

int DecodeMembers(const DerTemplateEntry* entries, uint32_t first, void* const* slots, const unsigned char* data,
                  uint32_t len, int depth);

// Decodes the entry at `i` against the next element of [*at, end); advances *at past it.
int DecodeEntry(const DerTemplateEntry* entries, uint32_t i, void* const* slots, const unsigned char** at,
                const unsigned char* end, int depth) {
  const DerTemplateEntry& entry = entries[i];
  DerElement element;
  const bool present = *at < end && ParseElement(*at, static_cast<uint32_t>(end - *at), &element, depth) == kOk &&
                       (Tag(entry) == kDerAny || element.identifier == Tag(entry));
  if (!present) {
    if (*at < end) {
      // A malformed header is an error even where the element could be absent.
      DerElement probe;
      if (int status = ParseElement(*at, static_cast<uint32_t>(end - *at), &probe, depth); status != kOk)
        return status;
    }
    if (!IsOptional(entry)) return kErrData;
    StoreAbsent(entry, slots);
    return kOk;
  }
  if (DerHasMembers(entry) && MembersWantSomething(entries, i)) {
    if (int status = DecodeMembers(entries, i + 1, slots, element.contents, element.contentsLen, depth + 1);
        status != kOk)
      return status;
  }
  if (entry.slot != 0 && slots[entry.slot] != nullptr) {
    if (entry.decode != nullptr) {
      if (int status = entry.decode(element, slots[entry.slot]); status != kOk) return status;
    } else {
      *static_cast<DataItem*>(slots[entry.slot]) =
          DataItem{const_cast<unsigned char*>(element.start), element.length};
    }
  }
  *at += element.length;
  return kOk;
}

// The members starting at entry `first` must use [data, data + len) exactly.
int DecodeMembers(const DerTemplateEntry* entries, uint32_t first, void* const* slots, const unsigned char* data,
                  uint32_t len, int depth) {
  const unsigned char* at = data;
  const unsigned char* end = data + len;
  for (uint32_t i = first; Tag(entries[i]) != kDerEnd; i = DerSkipEntry(entries, i)) {
    if (int status = DecodeEntry(entries, i, slots, &at, end, depth); status != kOk) return status;
  }
  return at == end ? kOk : kErrData;
}

}  // namespace

int DerDecode(uint32_t* outLen, const DerTemplateEntry* entries, void* const* slots, const unsigned char* data,
              uint32_t len) {
  if (data == nullptr) len = 0;
  const unsigned char* at = data;
  if (int status = DecodeEntry(entries, 0, slots, &at, data + len, 0); status != kOk) return status;
  if (outLen != nullptr) *outLen = static_cast<uint32_t>(at - data);
  return kOk;
}

}  // namespace crypto
