// Decoding BER against a template. The input is read through nested windows: entering an
// element narrows the window to its content, and the content must be used up exactly.
#include "crypto/ber_codec.h"
#include "crypto/cert_status.h"

namespace crypto {

namespace {

enum class Children { None, Group, One };

// Decides which template entries follow this one as its children. Kinds of 0x100 and above and
// primitive identifiers have none. An `of` entry and an explicit context, application or private
// wrapper have exactly one. SEQUENCE, SET and implicit entries have a group that runs up to the
// end entry. A universal constructed identifier other than 0x30 or 0x31 has none.
Children ChildrenOf(const BERTemplateEntry& entry) {
  const uint32_t low = entry.kind & 0x1FF;
  if (low >= 0x100) return Children::None;
  if ((entry.kind & kBerOf) != 0) return Children::One;
  if ((low & 0x20) == 0) return Children::None;
  if (low == 0x30 || low == 0x31 || (entry.kind & kBerImplicit) != 0) return Children::Group;
  if ((low & 0xC0) != 0) return Children::One;  // explicit wrapper
  return Children::None;
}

bool IsEnd(const BERTemplateEntry& entry) { return (entry.kind & 0x1FF) == kBerEnd; }

// A slot index of 0, a null slot array or a null pointer in the slot means the caller does not
// want this element.
bool Bound(const BERTemplateEntry& entry, void* const* slots) {
  return slots != nullptr && entry.slot != 0 && slots[entry.slot] != nullptr;
}

// Lets the walk skip descending into a subtree when no entry inside it is bound. The span covers
// the entry and all of its descendants.
bool AnyBoundBelow(const BERTemplateEntry* entries, uint32_t index, void* const* slots) {
  const uint32_t span = TemplateEntryCount(entries, index);
  for (uint32_t i = index + 1; i < index + span; ++i)
    if (Bound(entries[i], slots)) return true;
  return false;
}

struct Walk {
  const BERTemplateEntry* entries;
  void* const* slots;
  bool checkAll;  // decode every element (the DER check), call no hook
};

// Decodes entry `index` against the element at the start of data[0, len). *consumed is 0 when
// an optional element is absent.
int DecodeEntry(const Walk& walk, uint32_t index, const unsigned char* data, uint32_t len, uint32_t* consumed,
                unsigned depth);

int DecodeChildren(const Walk& walk, uint32_t index, const BERElement& element, unsigned depth) {
  const BERTemplateEntry* entries = walk.entries;
  const unsigned char* content = element.content;
  const uint32_t contentLen = element.contentLen;
  uint32_t pos = 0;
  switch (ChildrenOf(entries[index])) {
    case Children::None:
      return 0;
    case Children::One:
      if ((entries[index].kind & kBerOf) != 0) {
        // Each repetition must consume at least one byte, otherwise an optional child that matches
        // nothing would loop forever without advancing.
        while (pos < contentLen) {
          uint32_t used = 0;
          const int status = DecodeEntry(walk, index + 1, content + pos, contentLen - pos, &used, depth + 1);
          if (status != 0) return status;
          if (used == 0) return kCodecBadEncoding;
          pos += used;
        }
        return 0;
      } else {
        uint32_t used = 0;
        const int status = DecodeEntry(walk, index + 1, content, contentLen, &used, depth + 1);
        if (status != 0) return status;
        // An explicit wrapper must hold exactly one element, and that element must fill the
        // wrapper's content.
        return used == contentLen && used != 0 ? 0 : kCodecBadEncoding;
      }
    case Children::Group: {
      // Children are matched in template order. An absent optional child consumes 0 bytes, so the
      // next child tries the same position, and any content left after the last child is an error.
      for (uint32_t child = index + 1; !IsEnd(entries[child]); child += TemplateEntryCount(entries, child)) {
        uint32_t used = 0;
        const int status = DecodeEntry(walk, child, content + pos, contentLen - pos, &used, depth + 1);
        if (status != 0) return status;
        pos += used;
      }
      return pos == contentLen ? 0 : kCodecBadEncoding;
    }
  }
  return 0;
}

int DecodeEntry(const Walk& walk, uint32_t index, const unsigned char* data, uint32_t len, uint32_t* consumed,
                unsigned depth) {
  const BERTemplateEntry& entry = walk.entries[index];
  const bool optional = (entry.kind & kBerOptional) != 0;
  *consumed = 0;
  if (len == 0) return optional ? 0 : kCodecBadEncoding;
  // Bounds recursion on deeply nested input; the depth is also passed to BERParseHeader.
  if (depth > kBerMaxDepth) return kCodecBadEncoding;
  BERElement element;
  if (BERParseHeader(&element, data, len, depth) != 0) return kCodecBadEncoding;
  const uint32_t low = entry.kind & 0x1FF;
  // An identifier mismatch on an optional entry counts as absent: consumed stays 0 and the caller
  // tries its next entry at the same position.
  if (low != kBerAny && element.identifier != (low & 0xFF)) return optional ? 0 : kCodecBadEncoding;
  // Children are decoded only for constructed input, and only when checking everything or when
  // some descendant is bound. Otherwise the subtree is checked only by its header.
  if ((element.identifier & 0x20) != 0 && ChildrenOf(entry) != Children::None &&
      (walk.checkAll || AnyBoundBelow(walk.entries, index, walk.slots))) {
    const int status = DecodeChildren(walk, index, element, depth);
    if (status != 0) return status;
  }
  // The check-only walk writes no slot and runs no hook.
  if (!walk.checkAll && Bound(entry, walk.slots)) {
    void* slot = walk.slots[entry.slot];
    if (entry.decode != nullptr) {
      const int status = entry.decode(element, slot);
      if (status != 0) return status;
    } else {
      *static_cast<BERBytes*>(slot) = {element.element, element.elementLen};
    }
  }
  *consumed = element.elementLen;
  return 0;
}

}  // namespace

// Example: SEQUENCE, INTEGER, INTEGER, END at index 0 spans 4 entries, the end entry included. A
// wrapper spans 1 plus its single child's span.
uint32_t TemplateEntryCount(const BERTemplateEntry* entries, uint32_t index) {
  switch (ChildrenOf(entries[index])) {
    case Children::None: return 1;
    case Children::One: return 1 + TemplateEntryCount(entries, index + 1);
    case Children::Group: {
      uint32_t child = index + 1;
      while (!IsEnd(entries[child])) child += TemplateEntryCount(entries, child);
      return child + 1 - index;
    }
  }
  return 1;
}

int BERDecodeTemplate(uint32_t* consumed, const BERTemplateEntry* entries, void* const* slots,
                      const unsigned char* data, uint32_t len, bool checkAll) {
  const Walk walk{entries, slots, checkAll};
  return DecodeEntry(walk, 0, data, len, consumed, 0);
}

int BERDecode(uint32_t* consumed, const BERTemplateEntry* entries, void* const* slots, const unsigned char* data,
              uint32_t len) {
  if (entries == nullptr || data == nullptr) return kCertBadInput;
  uint32_t used = 0;
  int status = BERDecodeTemplate(&used, entries, slots, data, len, false);
  // An absent optional top-level entry consumes nothing, and that counts as a bad encoding.
  if (status == 0 && used == 0) status = kCodecBadEncoding;
  if (status != 0) return CodecToCertStatus(status);
  if (consumed != nullptr) *consumed = used;
  // Trailing bytes after the element are an error, but consumed has already told the caller where
  // the element ended.
  return used < len ? kCertBadEncoding : 0;
}

}  // namespace crypto
