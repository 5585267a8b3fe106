/*
 * Turns the DER or BER of an X.501 Name into an ordered list of AVAs, and rebuilds the encoding
 * from that list when needed. C_SetNameBER runs the generic decoder over kNameTemplate, whose
 * hooks share one NameDecode: TypeDecodeHook keeps the last type OID, the two structure hooks set
 * newRDN, and AVAValueDecodeHook checks each value against kTypeRules and appends an AVAEntry.
 * Values of unlisted types are accepted, and their OIDs are copied into privateOids so that each
 * AVA's oid pointer has storage owned by the name. NameEncodeInto groups the list back into SETs
 * by the newRDN flags.
 */
#include "crypto/cert_name.h"

#include <cstring>
#include <new>

#include "crypto/ber_codec.h"
#include "crypto/cert_status.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

namespace {

// One row per known attribute type; a value must carry one of the non-zero tags, and its length in
// characters must fall in [minLen, maxLen].
struct AttributeTypeRule {
  unsigned char oid[9];
  uint32_t oidLen;
  unsigned tags[3];  // allowed string tags, 0 for none
  uint32_t minLen, maxLen;  // maxLen 0: not checked
};

// X.520 attribute types (2.5.4.n) and PKCS #9 emailAddress (1.2.840.113549.1.9.1).
const AttributeTypeRule kTypeRules[] = {
    {{0x55, 0x04, 0x05}, 3, {19, 0, 0}, 1, 64},    // serialNumber
    {{0x55, 0x04, 0x06}, 3, {19, 0, 0}, 2, 2},     // countryName
    {{0x55, 0x04, 0x08}, 3, {19, 20, 0}, 1, 128},  // stateOrProvinceName
    {{0x55, 0x04, 0x07}, 3, {19, 20, 0}, 1, 128},  // localityName
    {{0x55, 0x04, 0x0A}, 3, {19, 20, 30}, 1, 64},  // organizationName
    {{0x55, 0x04, 0x0B}, 3, {19, 20, 30}, 1, 64},  // organizationalUnitName
    {{0x55, 0x04, 0x03}, 3, {19, 20, 30}, 1, 64},  // commonName
    {{0x55, 0x04, 0x0C}, 3, {19, 20, 0}, 1, 64},   // title
    {{0x55, 0x04, 0x09}, 3, {19, 20, 0}, 1, 128},  // streetAddress
    {{0x55, 0x04, 0x11}, 3, {19, 20, 0}, 1, 40},   // postalCode
    {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x01}, 9, {22, 0, 0}, 0, 0},  // emailAddress
};

// Matches on exact length and bytes, so a longer OID that shares a prefix is not a match; null
// means the type is unlisted and has no rules.
const AttributeTypeRule* FindRule(const unsigned char* oid, uint32_t len) {
  for (const AttributeTypeRule& rule : kTypeRules)
    if (rule.oidLen == len && std::memcmp(rule.oid, oid, len) == 0) return &rule;
  return nullptr;
}

// Owns the copy of an unlisted type OID, since AVAs point at their OID instead of owning it.
struct OIDHolder final : CertLibObject {
  unsigned char* oid = nullptr;
  uint32_t len = 0;
  ~OIDHolder() override { CertLibFreeZero(&oid, len); }
};

// `oid` is borrowed, either from kTypeRules or from an OIDHolder in the same name's privateOids;
// `value` is owned. `octets` is the stored byte count and `length` the character count, which
// differ only for BMPString.
struct AVAEntry final : CertLibObject {
  const unsigned char* oid = nullptr;
  uint32_t oidLen = 0;
  unsigned stringTag = 0;
  unsigned char* value = nullptr;
  uint32_t octets = 0;
  uint32_t length = 0;  // characters
  int newRDN = 0;
  ~AVAEntry() override { CertLibFreeZero(&value, octets); }
};

// The decode state shared by the hooks of the Name template.
struct NameDecode {
  // Both lists are locals of C_SetNameBER, so a failed decode never touches the name.
  ObjectList* avas;
  ObjectList* privateOids;
  int newRDN = 1;
  // A view into the buffer being decoded; it must be set by TypeDecodeHook before the value hook
  // reads it, which the template order type then value provides.
  BERBytes type;
};

int AVATypeCheck(NameDecode* state, const BERElement& value, uint32_t length, const unsigned char** oid) {
  // A constructed value (bit 0x20) or a high-tag-number identifier (0x1F) is refused before the
  // type is even looked up, whatever the type.
  if ((value.identifier & 0x20) != 0 || value.identifier == 0x1F) return kCertStringType;
  const AttributeTypeRule* rule = FindRule(state->type.data, state->type.len);
  // An unlisted type takes any primitive string tag and any length; only its OID is kept.
  if (rule == nullptr) {
    auto* holder = new (std::nothrow) OIDHolder();
    if (holder == nullptr) return kCertNoMemory;
    holder->oid = CertLibDup(state->type.data, state->type.len);
    holder->len = state->type.len;
    if (holder->oid == nullptr || state->privateOids->Append(holder) == kObjectListFailed) {
      delete holder;
      return kCertNoMemory;
    }
    *oid = holder->oid;
    return 0;
  }
  bool allowed = false;
  // Zero slots pad the tag list and never match, so a rule allows only its non-zero tags.
  for (unsigned tag : rule->tags) allowed = allowed || (tag != 0 && tag == value.identifier);
  if (!allowed) return kCertStringType;
  // With maxLen 0 neither bound applies, so emailAddress may be empty. Example: countryName "USA"
  // gives length 3 > 2, which fails with kCertStringLength.
  if (rule->maxLen != 0 && (length < rule->minLen || length > rule->maxLen)) return kCertStringLength;
  *oid = rule->oid;
  return 0;
}

int TypeDecodeHook(const BERElement& element, void* slot) {
  static_cast<NameDecode*>(slot)->type = {element.content, element.contentLen};
  return 0;
}

int AVAValueDecodeHook(const BERElement& element, void* slot) {
  auto* state = static_cast<NameDecode*>(slot);
  uint32_t length = element.contentLen;
  // BMPString holds two octets per character, so an odd count is malformed. For commonName, 130
  // octets give 65 characters, which exceeds 64.
  if (element.identifier == kBMPString) {
    if (length % 2 != 0) return kCertStringChars;
    length /= 2;
  }
  const unsigned char* oid = nullptr;
  int status = AVATypeCheck(state, element, length, &oid);
  if (status != 0) return status;
  // The check runs over octets, which equal characters for PrintableString.
  if (element.identifier == kPrintableString && !IsPrintableStringText(element.content, element.contentLen))
    return kCertStringChars;
  auto* ava = new (std::nothrow) AVAEntry();
  if (ava == nullptr) return kCertNoMemory;
  ava->oid = oid;
  // For a listed type this equals the rule's oidLen, since FindRule matched on that length.
  ava->oidLen = state->type.len;
  ava->stringTag = element.identifier;
  ava->value = CertLibDup(element.content, element.contentLen);
  ava->octets = element.contentLen;
  ava->length = length;
  // Records whether this AVA opens a new RDN, read from the flag the structure hooks maintain.
  ava->newRDN = state->newRDN;
  if (ava->value == nullptr || state->avas->Append(ava) == kObjectListFailed) {
    delete ava;
    return kCertNoMemory;
  }
  return 0;
}

// Clears the flag so that further AVAs are marked as members of the current RDN and not as its
// start.
int AVASequenceHook(const BERElement&, void* slot) {
  static_cast<NameDecode*>(slot)->newRDN = 0;
  return 0;
}

// Sets the flag so that the next AVA recorded is marked as opening an RDN.
int RDNSetHook(const BERElement&, void* slot) {
  static_cast<NameDecode*>(slot)->newRDN = 1;
  return 0;
}

// Name ::= SEQUENCE OF RDN; RDN ::= SET OF SEQUENCE { type OBJECT IDENTIFIER, value ANY }
const BERTemplateEntry kNameTemplate[] = {
    {0x30 | kBerOf, nullptr, nullptr, 0},
    {0x31 | kBerOf, RDNSetHook, nullptr, 1},
    {0x30, AVASequenceHook, nullptr, 1},
    {0x06, TypeDecodeHook, nullptr, 1},
    {kBerAny, AVAValueDecodeHook, nullptr, 1},
    {kBerEnd, nullptr, nullptr, 0},
};

bool Valid(const NameObject* name);

int NameEncode(NameObject* name, unsigned char** bytes, uint32_t* length);
int NameEncodeInto(NameObject* name, BEROutput* out);

}  // namespace

// `tag` lets the public functions reject foreign or destroyed pointers. `encoding` caches the
// bytes, and privateOids backs the OIDs of unlisted types that `avas` points into.
struct NameObject final : CertLibObject {
  uint32_t tag = kNameObjectTag;
  CachedEncoding encoding;
  ObjectList avas;
  ObjectList privateOids;
  ~NameObject() override { tag = 0; }
};

namespace {

bool Valid(const NameObject* name) { return name != nullptr && name->tag == kNameObjectTag; }

int NameEncode(NameObject* name, unsigned char** bytes, uint32_t* length) {
  BEROutput out;
  const int status = NameEncodeInto(name, &out);
  *bytes = out.data;
  *length = out.len;
  return status;
}

// Builds SEQUENCE OF SET OF SEQUENCE { OID, value } from the AVA list, closing the previous SET
// before each new one opens.
int NameEncodeInto(NameObject* name, BEROutput* out) {
  return BERBuild(out, [name](BEREncoder& encoder) {
    int status = encoder.Begin(0x30, false);
    for (uint32_t i = 0; status == 0 && i < name->avas.Count(); ++i) {
      const auto* ava = static_cast<const AVAEntry*>(name->avas.Get(i));
      // Example: AVAs with newRDN 1, 0, 1 give SEQUENCE { SET { A, B }, SET { C } }. The first AVA
      // always opens a SET, whatever its flag.
      if (ava->newRDN != 0 || i == 0) {
        if (i != 0) status = encoder.End();
        if (status == 0) status = encoder.Begin(0x31, true);
      }
      if (status == 0) status = encoder.Begin(0x30, false);
      if (status == 0) status = BERPutValue(&encoder, ava->oid, ava->oidLen, 0x06);
      if (status == 0) status = BERPutValue(&encoder, ava->value, ava->octets, ava->stringTag);
      if (status == 0) status = encoder.End();
    }
    // Closes the last SET, which is open only if an AVA opened one; an empty name encodes as an
    // empty SEQUENCE.
    if (status == 0 && name->avas.Count() != 0) status = encoder.End();
    if (status == 0) status = encoder.End();
    return status;
  });
}

}  // namespace

bool IsPrintableStringText(const unsigned char* text, uint32_t len) {
  static const char kExtra[] = " '()+,-./:=?";
  for (uint32_t i = 0; i < len; ++i) {
    const unsigned char c = text[i];
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // The zero octet is tested apart because strchr would find the string's terminator and report
    // a match.
    if (!alnum && (c == 0 || std::strchr(kExtra, c) == nullptr)) return false;
  }
  return true;
}

int C_CreateNameObject(NameObject** name) {
  // A null out-pointer returns 0 with nothing created.
  if (name == nullptr) return 0;
  *name = new (std::nothrow) NameObject();
  return *name == nullptr ? kCertNoMemory : 0;
}

void C_DestroyNameObject(NameObject** name) {
  if (name == nullptr || !Valid(*name)) return;
  CertLibDestroy(name);
}

int C_SetNameBER(NameObject* name, const unsigned char* data, uint32_t len) {
  if (!Valid(name)) return kCertBadName;
  if (data == nullptr || len == 0) return kCertBadInput;
  unsigned char* copy = CertLibDup(data, len);
  if (copy == nullptr) return kCertNoMemory;
  // Decoded into fresh lists, taken over only on success: a failure never leaves a half name.
  ObjectList avas, privateOids;
  // Decoding reads from the copy, so the type views and the kept encoding point into one buffer
  // that the name keeps.
  NameDecode state{&avas, &privateOids, 1, {}};
  // Slot 1 is the one the template's hooked entries name; slot 0 is unused.
  void* slots[2] = {nullptr, &state};
  const int status = BERDecode(nullptr, kNameTemplate, slots, copy, len);
  if (status != 0) {
    CertLibFreeZero(&copy, len);
    return status;
  }
  // After the swaps the name's old entries sit in the locals and are destroyed when they go out of
  // scope.
  name->avas.Swap(avas);
  name->privateOids.Swap(privateOids);
  // Take also clears `changed`, so C_GetNameBER hands back these exact bytes instead of
  // re-encoding.
  name->encoding.Take(copy, len);
  return 0;
}

int C_GetNameBER(NameObject* name, const unsigned char** data, uint32_t* len) {
  if (!Valid(name)) return kCertBadName;
  if (data == nullptr || len == nullptr) return 0;
  // Null outputs return 0 with nothing written. An empty name that has no kept encoding yields
  // null data and length 0.
  return name->encoding.Get(
      name->avas.Count() != 0, [name](unsigned char** bytes, uint32_t* length) { return NameEncode(name, bytes, length); },
      data, len);
}

int C_GetNameAVACount(NameObject* name, uint32_t* count) {
  if (!Valid(name)) return kCertBadName;
  if (count == nullptr) return kCertNoOutput;
  *count = name->avas.Count();
  return 0;
}

int C_GetNameAVA(NameObject* name, uint32_t index, const unsigned char** oid, uint32_t* oidLen, unsigned* stringTag,
                 const unsigned char** value, uint32_t* length, int* newRDN) {
  if (!Valid(name)) return kCertBadName;
  if (oid == nullptr || oidLen == nullptr || stringTag == nullptr || value == nullptr || length == nullptr ||
      newRDN == nullptr)
    return kCertNoOutput;
  const auto* ava = static_cast<const AVAEntry*>(name->avas.Get(index));
  if (ava == nullptr) return kCertIndex;
  *oid = ava->oid;
  *oidLen = ava->oidLen;
  *stringTag = ava->stringTag;
  *value = ava->value;
  *length = ava->length;
  *newRDN = ava->newRDN;
  return 0;
}

int C_ResetName(NameObject* name) {
  if (!Valid(name)) return kCertBadName;
  // Both lists destroy their items; `changed` is cleared so an empty name reports no encoding.
  name->avas.Clear(true);
  name->privateOids.Clear(true);
  name->encoding.Release();
  name->encoding.changed = 0;
  return 0;
}

}  // namespace crypto
