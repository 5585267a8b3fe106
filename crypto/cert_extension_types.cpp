// The table of extension types and the handler set of each: decoding an extension value into
// typed values, encoding them back, and copying a caller's value after checking it.
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "crypto/ber_hooks.h"
#include "crypto/cert_attributes.h"
#include "crypto/cert_extensions.h"
#include "crypto/cert_name.h"
#include "crypto/cert_status.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

// Wipes the held octets with SecureZero before the vector releases them; an empty holder skips the
// call.
SecureBytes::~SecureBytes() {
  if (!bytes.empty()) SecureZero(bytes.data(), Len());
}

// A directory name is duplicated by re-reading the source's DER into a new name object, so each
// copy owns and destroys its own object. No new object is made when the source has none or its DER
// cannot be read.
GeneralNameValue::GeneralNameValue(const GeneralNameValue& other) : ExtensionValue(), choice(other.choice), bytes(other.bytes) {
  const unsigned char* der = nullptr;
  uint32_t len = 0;
  if (other.name != nullptr && C_GetNameBER(other.name, &der, &len) == 0 && C_CreateNameObject(&name) == 0 &&
      len != 0)
    C_SetNameBER(name, der, len);
}

GeneralNameValue::~GeneralNameValue() { C_DestroyNameObject(&name); }

AttributesValue::~AttributesValue() { C_DestroyAttributesObject(&attributes); }

namespace {

constexpr int kStructure = kCertBadInput;  // what a template mismatch reports

// Returns null when the value is of another type; handlers use this to reject a list entry of the
// wrong kind.
template <typename T>
const T* As(const ExtensionValue* value) {
  return dynamic_cast<const T*>(value);
}

// Accepts a null value (a failed nothrow new) as an out-of-memory error. When the list refuses the
// value, it is deleted here, so the value is never leaked; on success the list owns it.
template <typename T>
int Take(ExtensionValueList* list, T* value) {
  if (value == nullptr) return kCertNoMemory;
  const int status = ExtensionValueListTake(list, value);
  if (status != 0) delete value;
  return status;
}

void Release(ExtensionValue* value) { delete value; }

// The encoder's result, translated.
int Finish(BEREncoder& encoder, int status, BEROutput* out) {
  if (status == 0) status = encoder.Finish(out);
  return CodecToCertStatus(status);
}

// Order: type test (kCertBadValue), then the optional check, then a copy through T's copy
// constructor, which for GeneralNameValue duplicates the name object.
template <typename T>
int CopyChecked(const ExtensionValue* value, ExtensionValue** out, int (*check)(const T&)) {
  const T* typed = As<T>(value);
  if (typed == nullptr) return kCertBadValue;
  if (check != nullptr) {
    const int status = check(*typed);
    if (status != 0) return status;
  }
  *out = new (std::nothrow) T(*typed);
  return *out == nullptr ? kCertNoMemory : 0;
}

// Unsigned big-endian content of at most `octets` significant octets.
int SmallUnsigned(const BERElement& element, uint32_t octets, uint32_t* value) {
  BERBytes content;
  if (IntegerContentDecode(element, &content) != 0 || content.len > octets) return kStructure;
  uint32_t result = 0;
  for (uint32_t i = 0; i < content.len; ++i) result = result << 8 | content.data[i];
  *value = result;
  return 0;
}

// Always passes four octets to IntegerEncodeHook; for example, 300 is handed over as 00 00 01 2C.
int PutUnsigned(BEREncoder& encoder, uint32_t value, unsigned identifier) {
  const unsigned char octets[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  const BERBytes bytes{octets, 4};
  return IntegerEncodeHook(&encoder, identifier, &bytes);
}

// ---- UNKNOWN_TYPE: the value as bytes ----

int UnknownDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERElement element;
  if (BERParseHeader(&element, content, len) != 0 || element.elementLen != len) return kCertBadEncoding;
  auto* value = new (std::nothrow) BytesValue();
  if (value == nullptr) return kCertNoMemory;
  if (element.identifier == 0x04 && !element.indefinite)
    value->bytes = SecureBytes(element.content, element.contentLen);
  else
    value->bytes = SecureBytes(content, len);
  return Take(values, value);
}

// Bytes that parse as one complete element are written unchanged. Anything else is wrapped as an
// OCTET STRING; for example, content 61 62 63 becomes 04 03 61 62 63.
int UnknownEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  if (ExtensionValueListGet(values, 0, &first) != 0) return kCertBadValue;
  const BytesValue* value = As<BytesValue>(first);
  if (value == nullptr) return kCertBadValue;
  BERElement element;
  BEREncoder encoder;
  int status;
  if (BERParseHeader(&element, value->bytes.Data(), value->bytes.Len()) == 0 &&
      element.elementLen == value->bytes.Len())
    status = encoder.PutRaw(value->bytes.Data(), value->bytes.Len());
  else
    status = BERPutValue(&encoder, value->bytes.Data(), value->bytes.Len(), 0x04);
  return Finish(encoder, status, out);
}

int BytesCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<BytesValue>(value, out, nullptr);
}

// ---- subjectKeyIdentifier (OCTET STRING), holdInstructionCode (OBJECT IDENTIFIER) ----

int PrimitiveBytesDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values, unsigned id) {
  BERElement element;
  if (BERParseHeader(&element, content, len) != 0 || element.elementLen != len || element.identifier != id ||
      element.contentLen == 0)
    return kStructure;
  auto* value = new (std::nothrow) BytesValue();
  if (value != nullptr) value->bytes = SecureBytes(element.content, element.contentLen);
  return Take(values, value);
}

int PrimitiveBytesEncode(const ExtensionValueList* values, BEROutput* out, unsigned id) {
  const ExtensionValue* first = nullptr;
  if (ExtensionValueListGet(values, 0, &first) != 0 || As<BytesValue>(first) == nullptr) return kCertBadValue;
  const BytesValue* value = As<BytesValue>(first);
  BEREncoder encoder;
  return Finish(encoder, BERPutValue(&encoder, value->bytes.Data(), value->bytes.Len(), id), out);
}

// 0x04 is OCTET STRING and 0x06 is OBJECT IDENTIFIER; both handlers share the same path.
int KeyIdDecode(const unsigned char* c, uint32_t n, ExtensionValueList* v) { return PrimitiveBytesDecode(c, n, v, 0x04); }
int KeyIdEncode(const ExtensionValueList* v, BEROutput* o) { return PrimitiveBytesEncode(v, o, 0x04); }
int HoldDecode(const unsigned char* c, uint32_t n, ExtensionValueList* v) { return PrimitiveBytesDecode(c, n, v, 0x06); }
int HoldEncode(const ExtensionValueList* v, BEROutput* o) { return PrimitiveBytesEncode(v, o, 0x06); }

// ---- GeneralNames (subjectAltName, issuerAltName, and inside authorityKeyIdentifier) ----

int DecodeGeneralNames(const BERElement& sequence, std::vector<GeneralNameValue>* names) {
  if (sequence.contentLen == 0) return kCertBadEncoding;
  BERCursor cursor(sequence.content, sequence.contentLen);
  while (!cursor.AtEnd()) {
    BERElement element;
    if (cursor.Next(&element) != 0 || (element.identifier & 0xC0) != 0x80) return kStructure;
    const uint32_t choice = element.identifier & 0x1F;
    if (choice >= 9) return kCertBadInput;
    if (element.contentLen == 0) return kCertBadInput;
    if (choice == kOtherName || choice == kX400Address || choice == kEdiPartyName) continue;
    GeneralNameValue name;
    name.choice = choice;
    if (choice == kDirectoryName) {
      if ((element.identifier & 0x20) == 0) return kStructure;
      int status = C_CreateNameObject(&name.name);
      if (status == 0) status = C_SetNameBER(name.name, element.content, element.contentLen);
      if (status != 0) return status;
    } else {
      if ((element.identifier & 0x20) != 0) return kStructure;
      name.bytes = SecureBytes(element.content, element.contentLen);
    }
    // Copies the name through the copy constructor, and the local name's own object is destroyed
    // at the end of the iteration.
    names->push_back(name);
  }
  return 0;
}

// A directory name is written as a constructed [4] (0xA4) around the name's DER. Any other choice
// is written as a primitive 0x80 | choice; for example, choice 2 gives 0x82.
int EncodeGeneralName(BEREncoder& encoder, const GeneralNameValue& name) {
  if (name.choice == kDirectoryName) {
    const unsigned char* der = nullptr;
    uint32_t len = 0;
    const int status = C_GetNameBER(name.name, &der, &len);
    if (status != 0) return status;
    int codec = encoder.Begin(0xA4, false);
    if (codec == 0) codec = encoder.PutRaw(der, len);
    if (codec == 0) codec = encoder.End();
    return codec;
  }
  return BERPutValue(&encoder, name.bytes.Data(), name.bytes.Len(), 0x80 | name.choice);
}

int AltNamesDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERElement sequence;
  if (BERParseHeader(&sequence, content, len) != 0 || sequence.elementLen != len || sequence.identifier != 0x30)
    return kStructure;
  std::vector<GeneralNameValue> names;
  int status = DecodeGeneralNames(sequence, &names);
  // Each decoded name is copied onto the heap and handed to the list; on the first failure the
  // loop stops, leaving the earlier names in the list.
  for (size_t i = 0; status == 0 && i < names.size(); ++i) status = Take(values, new (std::nothrow) GeneralNameValue(names[i]));
  return status;
}

int AltNamesEncode(const ExtensionValueList* values, BEROutput* out) {
  BEREncoder encoder;
  uint32_t count = 0;
  ExtensionValueListCount(values, &count);
  int status = encoder.Begin(0x30, false);
  for (uint32_t i = 0; status == 0 && i < count; ++i) {
    const ExtensionValue* value = nullptr;
    ExtensionValueListGet(values, i, &value);
    const GeneralNameValue* name = As<GeneralNameValue>(value);
    // A list entry that is not a GeneralNameValue stops the encoding with a codec error, which
    // Finish translates.
    status = name == nullptr ? kCodecBadArgument : EncodeGeneralName(encoder, *name);
  }
  if (status == 0) status = encoder.End();
  return Finish(encoder, status, out);
}

// rfc822Name, dNSName and URI must be 7-bit octets, and a directory name needs its object. IP
// address and registeredID are not checked, and every other choice is refused, matching the
// choices that decoding keeps.
int CheckGeneralName(const GeneralNameValue& name) {
  switch (name.choice) {
    case kRfc822Name:
    case kDNSName:
    case kURI:
      for (unsigned char c : name.bytes.bytes)
        if (c >= 0x80) return kCertBadValue;
      return 0;
    case kDirectoryName: return name.name != nullptr ? 0 : kCertBadValue;
    case kIPAddress:
    case kRegisteredID: return 0;
    default: return kCertBadValue;
  }
}

int AltNameCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<GeneralNameValue>(value, out, CheckGeneralName);
}

// ---- authorityKeyIdentifier ----

int AuthorityKeyIdDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERCursor outer(content, len), cursor(nullptr, 0);
  if (outer.Enter(0x30, &cursor) != 0 || !outer.AtEnd()) return kStructure;
  auto* value = new (std::nothrow) AuthorityKeyIdValue();
  if (value == nullptr) return kCertNoMemory;
  BERElement element;
  int status = 0;
  if (cursor.Peek(0x80) && cursor.Next(&element) == 0) value->keyIdentifier = SecureBytes(element.content, element.contentLen);
  if (cursor.Peek(0xA1) && cursor.Next(&element) == 0) {
    value->hasIssuer = true;
    status = DecodeGeneralNames(element, &value->issuer);
  }
  if (status == 0 && cursor.Peek(0x82) && cursor.Next(&element) == 0) {
    BERBytes serial;
    status = IntegerContentDecode(element, &serial) == 0 ? 0 : kStructure;
    value->hasSerial = true;
    if (status == 0) value->serialNumber = SecureBytes(serial.data, serial.len);
  }
  if (status == 0 && !cursor.AtEnd()) status = kStructure;
  if (status == 0 && (value->hasIssuer != value->hasSerial || (!value->hasIssuer && value->keyIdentifier.Len() == 0)))
    status = kCertBadEncoding;
  if (status != 0) {
    delete value;
    return status;
  }
  return Take(values, value);
}

int AuthorityKeyIdEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const AuthorityKeyIdValue* value = As<AuthorityKeyIdValue>(first);
  if (value == nullptr) return kCertBadValue;
  BEREncoder encoder;
  int status = encoder.Begin(0x30, false);
  // An empty key identifier is left out of the encoding, which is how an absent one is
  // represented.
  if (status == 0 && value->keyIdentifier.Len() != 0)
    status = BERPutValue(&encoder, value->keyIdentifier.Data(), value->keyIdentifier.Len(), 0x80);
  if (status == 0 && value->hasIssuer) {
    status = encoder.Begin(0xA1, false);
    for (size_t i = 0; status == 0 && i < value->issuer.size(); ++i) status = EncodeGeneralName(encoder, value->issuer[i]);
    if (status == 0) status = encoder.End();
  }
  if (status == 0 && value->hasSerial) {
    const BERBytes serial{value->serialNumber.Data(), value->serialNumber.Len()};
    status = IntegerEncodeHook(&encoder, 0x82, &serial);
  }
  if (status == 0) status = encoder.End();
  return Finish(encoder, status, out);
}

int CheckAuthorityKeyId(const AuthorityKeyIdValue& value) {
  if (value.hasIssuer != value.hasSerial) return kCertBadValue;
  if (!value.hasIssuer && value.keyIdentifier.Len() == 0) return kCertBadValue;
  return 0;
}

// Only the copy is normalized: leading zero octets of the serial are removed, so 00 00 8F becomes
// 8F and an all-zero serial becomes empty.
int AuthorityKeyIdCopy(const ExtensionValue* value, ExtensionValue** out) {
  const int status = CopyChecked<AuthorityKeyIdValue>(value, out, CheckAuthorityKeyId);
  if (status != 0) return status;
  auto* copy = static_cast<AuthorityKeyIdValue*>(*out);
  size_t skip = 0;  // the serial number loses its leading zero octets
  while (skip < copy->serialNumber.bytes.size() && copy->serialNumber.bytes[skip] == 0) ++skip;
  copy->serialNumber.bytes.erase(copy->serialNumber.bytes.begin(), copy->serialNumber.bytes.begin() + skip);
  return 0;
}

// ---- basicConstraints ----

int BasicConstraintsDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERCursor outer(content, len), cursor(nullptr, 0);
  if (outer.Enter(0x30, &cursor) != 0 || !outer.AtEnd()) return kStructure;
  auto* value = new (std::nothrow) BasicConstraintsValue();
  if (value == nullptr) return kCertNoMemory;
  BERElement element;
  int status = 0;
  if (cursor.Peek(0x01) && cursor.Next(&element) == 0) BooleanDecodeHook(element, &value->cA);
  bool hasPath = false;
  uint32_t path = 0;
  if (cursor.Peek(0x02) && cursor.Next(&element) == 0) {
    hasPath = true;
    status = SmallUnsigned(element, 2, &path);
  }
  if (status == 0 && (!cursor.AtEnd() || (hasPath && value->cA == 0))) status = kStructure;
  if (status != 0) {
    delete value;
    return status;
  }
  // pathLength uses -2 for not a CA, -1 for a CA with no limit, and otherwise the number; cA true
  // with path 3 gives 3.
  value->pathLength = value->cA == 0 ? -2 : hasPath ? static_cast<int>(path) : -1;
  return Take(values, value);
}

int BasicConstraintsEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const BasicConstraintsValue* value = As<BasicConstraintsValue>(first);
  if (value == nullptr) return kCertBadValue;
  BEREncoder encoder;
  int status = encoder.Begin(0x30, false);
  // cA is always written; the path length is written only when it is 0 or more.
  if (status == 0) status = BooleanEncodeHook(&encoder, 0x01, &value->cA);
  if (status == 0 && value->pathLength >= 0) status = PutUnsigned(encoder, static_cast<uint32_t>(value->pathLength), 0x02);
  if (status == 0) status = encoder.End();
  return Finish(encoder, status, out);
}

// Accepts cA of 0 or 1 and a pathLength between -2 and 65535, the most two octets can carry. A
// non-CA must carry -2.
int CheckBasicConstraints(const BasicConstraintsValue& value) {
  if (value.cA < 0 || value.cA > 1) return kCertBadValue;
  if (value.cA == 0 && value.pathLength != -2) return kCertBadValue;
  if (value.pathLength < -2 || value.pathLength > 0xFFFF) return kCertBadValue;
  return 0;
}

int BasicConstraintsCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<BasicConstraintsValue>(value, out, CheckBasicConstraints);
}

// ---- certificatePolicies ----

// True when two of the OIDs are equal; hashed, as a decoded list may hold millions.
template <typename Range, typename OidOf>
bool HasDuplicateOid(const Range& items, OidOf oidOf) {
  std::unordered_set<std::string_view> seen;
  for (const auto& item : items) {
    const SecureBytes& oid = oidOf(item);
    if (!seen.emplace(reinterpret_cast<const char*>(oid.Data()), oid.Len()).second) return true;
  }
  return false;
}

// Checks for duplicate policy OIDs across the list and for duplicate qualifier OIDs within each
// policy. `code` lets the decoder report kCertBadInput and the encoder kCertBadValue. A bad_alloc
// from the hash set becomes kCertNoMemory.
int CheckPolicies(const std::vector<const PolicyValue*>& policies, int code) {
  try {
    if (HasDuplicateOid(policies, [](const PolicyValue* policy) -> const SecureBytes& { return policy->oid; }))
      return code;
    for (const PolicyValue* policy : policies)
      if (HasDuplicateOid(policy->qualifiers,
                          [](const PolicyQualifier& qualifier) -> const SecureBytes& { return qualifier.oid; }))
        return code;
  } catch (const std::bad_alloc&) {
    return kCertNoMemory;
  }
  return 0;
}

// An empty outer SEQUENCE is rejected. Each entry is a SEQUENCE of a policy OID and an optional
// SEQUENCE of qualifiers, and each qualifier is an OID with at most one value after it.
int PoliciesDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERCursor outer(content, len), list(nullptr, 0);
  if (outer.Enter(0x30, &list) != 0 || !outer.AtEnd()) return kStructure;
  if (list.AtEnd()) return kCertBadEncoding;
  std::vector<const PolicyValue*> decoded;
  while (!list.AtEnd()) {
    BERCursor info(nullptr, 0);
    BERElement element;
    if (list.Enter(0x30, &info) != 0 || info.Next(&element) != 0 || element.identifier != 0x06) return kStructure;
    auto* policy = new (std::nothrow) PolicyValue();
    if (policy == nullptr) return kCertNoMemory;
    policy->oid = SecureBytes(element.content, element.contentLen);
    int status = 0;
    if (!info.AtEnd()) {
      BERCursor qualifiers(nullptr, 0);
      status = info.Enter(0x30, &qualifiers) == 0 && info.AtEnd() ? 0 : kStructure;
      while (status == 0 && !qualifiers.AtEnd()) {
        BERCursor qualifier(nullptr, 0);
        BERElement oid, qualifierValue;
        PolicyQualifier entry;
        status = qualifiers.Enter(0x30, &qualifier) == 0 && qualifier.Next(&oid) == 0 && oid.identifier == 0x06
                     ? 0
                     : kStructure;
        if (status == 0) entry.oid = SecureBytes(oid.content, oid.contentLen);
        if (status == 0 && !qualifier.AtEnd()) {
          status = qualifier.Next(&qualifierValue) == 0 && qualifier.AtEnd() ? 0 : kCertBadEncoding;
          // The qualifier value is kept as its whole element, header included, so the encoder can
          // write it back with PutRaw.
          if (status == 0) entry.value = SecureBytes(qualifierValue.element, qualifierValue.elementLen);
        }
        if (status == 0) policy->qualifiers.push_back(entry);
      }
    }
    if (status == 0) status = Take(values, policy);
    else delete policy;
    if (status != 0) return status;
    // Keeps a pointer to a policy that the list now owns; it is used only for the duplicate check
    // below. On a duplicate the policies are already in the list when the error returns.
    decoded.push_back(policy);
  }
  return CheckPolicies(decoded, kCertBadInput);
}

int PoliciesEncode(const ExtensionValueList* values, BEROutput* out) {
  uint32_t count = 0;
  ExtensionValueListCount(values, &count);
  std::vector<const PolicyValue*> policies;
  for (uint32_t i = 0; i < count; ++i) {
    const ExtensionValue* value = nullptr;
    ExtensionValueListGet(values, i, &value);
    if (As<PolicyValue>(value) == nullptr) return kCertBadValue;
    policies.push_back(As<PolicyValue>(value));
  }
  // All entries are type-checked and checked for duplicates before anything is encoded.
  if (int status = CheckPolicies(policies, kCertBadValue); status != 0) return status;
  BEREncoder encoder;
  int status = encoder.Begin(0x30, false);
  for (const PolicyValue* policy : policies) {
    if (status == 0) status = encoder.Begin(0x30, false);
    if (status == 0) status = BERPutValue(&encoder, policy->oid.Data(), policy->oid.Len(), 0x06);
    if (status == 0 && !policy->qualifiers.empty()) {
      status = encoder.Begin(0x30, false);
      for (const PolicyQualifier& qualifier : policy->qualifiers) {
        if (status == 0) status = encoder.Begin(0x30, false);
        if (status == 0) status = BERPutValue(&encoder, qualifier.oid.Data(), qualifier.oid.Len(), 0x06);
        if (status == 0) status = encoder.PutRaw(qualifier.value.Data(), qualifier.value.Len());
        if (status == 0) status = encoder.End();
      }
      if (status == 0) status = encoder.End();
    }
    if (status == 0) status = encoder.End();
  }
  if (status == 0) status = encoder.End();
  return Finish(encoder, status, out);
}

// The policy OID and every qualifier OID must be non-empty. Since only one policy is passed, the
// duplicate check here can only fail on repeated qualifiers.
int CheckPolicy(const PolicyValue& value) {
  if (value.oid.Len() == 0) return kCertBadValue;
  for (const PolicyQualifier& qualifier : value.qualifiers)
    if (qualifier.oid.Len() == 0) return kCertBadValue;
  return CheckPolicies({&value}, kCertBadValue);
}

int PolicyCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<PolicyValue>(value, out, CheckPolicy);
}

// ---- policyConstraints ----

int PolicyConstraintsDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERCursor outer(content, len), list(nullptr, 0);
  if (outer.Enter(0x30, &list) != 0 || !outer.AtEnd()) return kStructure;
  while (!list.AtEnd()) {
    BERCursor fields(nullptr, 0);
    if (list.Enter(0x30, &fields) != 0) return kStructure;
    auto* value = new (std::nothrow) PolicyConstraintsValue();
    if (value == nullptr) return kCertNoMemory;
    int status = 0;
    BERElement element;
    if (fields.Peek(0xA0)) {
      BERCursor oids(nullptr, 0);
      fields.Enter(0xA0, &oids);
      if (oids.AtEnd()) status = kCertBadInput;
      while (status == 0 && !oids.AtEnd()) {
        if (oids.Next(&element) != 0 || element.identifier != 0x06) status = kStructure;
        else if (element.contentLen == 0) status = kCertBadEncoding;
        else value->policies.emplace_back(element.content, element.contentLen);
      }
    }
    uint32_t count = 0;
    if (status == 0 && fields.Peek(0x81) && fields.Next(&element) == 0) {
      status = SmallUnsigned(element, 2, &count);
      value->requireExplicitPolicy = static_cast<int>(count);
    }
    if (status == 0 && fields.Peek(0x82) && fields.Next(&element) == 0) {
      status = SmallUnsigned(element, 2, &count);
      value->inhibitPolicyMapping = static_cast<int>(count);
    }
    if (status == 0 && !fields.AtEnd()) status = kStructure;
    if (status == 0) status = Take(values, value);
    else delete value;
    if (status != 0) return status;
  }
  return 0;
}

// Writes one inner SEQUENCE per list entry; the OID list and each count appear only when non-empty
// or 0 and above.
int PolicyConstraintsEncode(const ExtensionValueList* values, BEROutput* out) {
  uint32_t count = 0;
  ExtensionValueListCount(values, &count);
  BEREncoder encoder;
  int status = encoder.Begin(0x30, false);
  for (uint32_t i = 0; status == 0 && i < count; ++i) {
    const ExtensionValue* item = nullptr;
    ExtensionValueListGet(values, i, &item);
    const PolicyConstraintsValue* value = As<PolicyConstraintsValue>(item);
    if (value == nullptr) return kCertBadValue;
    status = encoder.Begin(0x30, false);
    if (status == 0 && !value->policies.empty()) {
      status = encoder.Begin(0xA0, false);
      for (const SecureBytes& oid : value->policies)
        if (status == 0) status = BERPutValue(&encoder, oid.Data(), oid.Len(), 0x06);
      if (status == 0) status = encoder.End();
    }
    if (status == 0 && value->requireExplicitPolicy >= 0)
      status = PutUnsigned(encoder, static_cast<uint32_t>(value->requireExplicitPolicy), 0x81);
    if (status == 0 && value->inhibitPolicyMapping >= 0)
      status = PutUnsigned(encoder, static_cast<uint32_t>(value->inhibitPolicyMapping), 0x82);
    if (status == 0) status = encoder.End();
  }
  if (status == 0) status = encoder.End();
  return Finish(encoder, status, out);
}

// Each count must be -2 or 0 and above; -1 and anything below -2 are refused.
int CheckPolicyConstraints(const PolicyConstraintsValue& value) {
  if (value.requireExplicitPolicy < -2 || value.requireExplicitPolicy == -1) return kCertBadValue;
  if (value.inhibitPolicyMapping < -2 || value.inhibitPolicyMapping == -1) return kCertBadValue;
  return 0;
}

int PolicyConstraintsCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<PolicyConstraintsValue>(value, out, CheckPolicyConstraints);
}

// ---- subjectDirectoryAttributes ----

int DirectoryAttributesDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERBytes inner;
  if (BERGetContent(&inner, 0x30, content, len) != 0) return kCertBadEncoding;
  auto* value = new (std::nothrow) AttributesValue();
  if (value == nullptr) return kCertNoMemory;
  int status = C_CreateAttributesObject(&value->attributes);
  if (status == 0) status = AttributesSetFromSetContent(value->attributes, inner.data, inner.len);
  if (status != 0) {
    delete value;
    return StatusKeepOrDefault(status, kCertBadEncoding);
  }
  return Take(values, value);
}

int DirectoryAttributesEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const AttributesValue* value = As<AttributesValue>(first);
  if (value == nullptr) return kCertBadValue;
  uint32_t count = 0;
  C_GetAttributeTypeCount(value->attributes, &count);
  // An object with no attribute types encodes to an empty output and status 0.
  if (count == 0) {
    *out = {};
    return 0;
  }
  BERBytes content;
  const int status = AttributesGetSetContent(value->attributes, &content);
  if (status != 0) return status;
  // The SET content is re-wrapped under a SEQUENCE identifier, mirroring the decoder.
  return BERWrap(out, content.data, content.len, 0x30);
}

// Copies by round-tripping the source's DER into a new attributes object. Empty DER leaves the
// copy holding an empty object.
int DirectoryAttributesCopy(const ExtensionValue* value, ExtensionValue** out) {
  const AttributesValue* typed = As<AttributesValue>(value);
  if (typed == nullptr || typed->attributes == nullptr) return kCertBadValue;
  const unsigned char* der = nullptr;
  uint32_t len = 0;
  int status = C_GetAttributesBER(typed->attributes, &der, &len);
  if (status != 0) return status;
  auto* copy = new (std::nothrow) AttributesValue();
  if (copy == nullptr) return kCertNoMemory;
  status = C_CreateAttributesObject(&copy->attributes);
  if (status == 0 && len != 0) status = C_SetAttributesBER(copy->attributes, der, len);
  if (status != 0) {
    delete copy;
    return status;
  }
  *out = copy;
  return 0;
}

// ---- keyUsage, cRLNumber, deltaCRLIndicator, cRLReason ----

int KeyUsageDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERElement element;
  uint32_t bits = 0;
  // BitStringToBits limits the key usage to at most 7 bits.
  if (BERParseHeader(&element, content, len) != 0 || element.elementLen != len || element.identifier != 0x03 ||
      BitStringToBits(element, 7, &bits) != 0)
    return kStructure;
  auto* value = new (std::nothrow) UnsignedValue();
  if (value != nullptr) value->value = bits;
  return Take(values, value);
}

int KeyUsageEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const UnsignedValue* value = As<UnsignedValue>(first);
  if (value == nullptr || value->value > 127) return kCertBadValue;
  // The value is shifted up one bit into a single octet; for example, 0x05 becomes 0x0A.
  const unsigned char octet = static_cast<unsigned char>(value->value << 1);
  const BERBitString bits{&octet, 1, 0};
  BEREncoder encoder;
  return Finish(encoder, NamedBitStringEncodeHook(&encoder, 0x03, &bits), out);
}

int CheckKeyUsage(const UnsignedValue& value) { return value.value <= 127 ? 0 : kCertBadValue; }
int KeyUsageCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<UnsignedValue>(value, out, CheckKeyUsage);
}

// Expects one element with identifier `id` holding at most two octets. For 0x0A (ENUMERATED) the
// values 7 and anything above 8 are refused, so 8 passes and 9 fails.
int IntegerValueDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values, unsigned id) {
  BERElement element;
  uint32_t number = 0;
  if (BERParseHeader(&element, content, len) != 0 || element.elementLen != len || element.identifier != id ||
      SmallUnsigned(element, 2, &number) != 0)
    return kStructure;
  if (id == 0x0A && (number == 7 || number > 8)) return kCertBadInput;
  auto* value = new (std::nothrow) UnsignedValue();
  if (value != nullptr) value->value = number;
  return Take(values, value);
}

int IntegerValueEncode(const ExtensionValueList* values, BEROutput* out, unsigned id) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const UnsignedValue* value = As<UnsignedValue>(first);
  if (value == nullptr) return kCertBadValue;
  BEREncoder encoder;
  return Finish(encoder, PutUnsigned(encoder, value->value, id), out);
}

// 0x02 INTEGER serves cRLNumber and deltaCRLIndicator; 0x0A ENUMERATED serves cRLReason.
int CrlNumberDecode(const unsigned char* c, uint32_t n, ExtensionValueList* v) { return IntegerValueDecode(c, n, v, 0x02); }
int CrlNumberEncode(const ExtensionValueList* v, BEROutput* o) { return IntegerValueEncode(v, o, 0x02); }
int ReasonDecode(const unsigned char* c, uint32_t n, ExtensionValueList* v) { return IntegerValueDecode(c, n, v, 0x0A); }
int ReasonEncode(const ExtensionValueList* v, BEROutput* o) { return IntegerValueEncode(v, o, 0x0A); }

// Bounded by 65535 to match the two-octet limit in decoding.
int CheckCrlNumber(const UnsignedValue& value) { return value.value <= 0xFFFF ? 0 : kCertBadValue; }
int CrlNumberCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<UnsignedValue>(value, out, CheckCrlNumber);
}
// Same rule as decoding: 7 and anything above 8 are rejected.
int CheckReason(const UnsignedValue& value) { return value.value == 7 || value.value > 8 ? kCertBadValue : 0; }
int ReasonCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<UnsignedValue>(value, out, CheckReason);
}

// ---- privateKeyUsagePeriod, invalidityDate ----

bool Present(const GeneralizedTimeRecord& r) { return r.year != 0 || r.month != 0 || r.day != 0; }

// Checks field ranges only; day 31 passes for any month and the year is not checked.
bool ValidTime(const GeneralizedTimeRecord& r) {
  return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31 && r.hour <= 23 && r.minute <= 59 &&
         r.second <= 59;
}

// Reads an optional [0] notBefore and an optional [1] notAfter. At least one must be present, and
// trailing elements are rejected.
int UsagePeriodDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERCursor outer(content, len), cursor(nullptr, 0);
  if (outer.Enter(0x30, &cursor) != 0 || !outer.AtEnd()) return kStructure;
  auto* value = new (std::nothrow) TimesValue();
  if (value == nullptr) return kCertNoMemory;
  BERElement element;
  int status = 0;
  bool any = false;
  if (cursor.Peek(0x80) && cursor.Next(&element) == 0) {
    any = true;
    status = DecodeGeneralizedTimeElement(element.content, element.contentLen, &value->notBefore);
  }
  if (status == 0 && cursor.Peek(0x81) && cursor.Next(&element) == 0) {
    any = true;
    status = DecodeGeneralizedTimeElement(element.content, element.contentLen, &value->notAfter);
  }
  if (status == 0 && !cursor.AtEnd()) status = kStructure;
  if (status == 0 && !any) status = kCertBadEncoding;
  if (status != 0) {
    delete value;
    return status;
  }
  return Take(values, value);
}

int UsagePeriodEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const TimesValue* value = As<TimesValue>(first);
  if (value == nullptr) return kCertBadValue;
  BEREncoder encoder;
  int status = encoder.Begin(0x30, false);
  // Only times that Present reports are written; all-zero year, month and day stand for absent.
  if (status == 0 && Present(value->notBefore)) status = EncodeGeneralizedTimeElement(&encoder, 0x80, 0, &value->notBefore);
  if (status == 0 && Present(value->notAfter)) status = EncodeGeneralizedTimeElement(&encoder, 0x81, 0, &value->notAfter);
  if (status == 0) status = encoder.End();
  return Finish(encoder, status, out);
}

// When both times are present, both must pass ValidTime and notBefore must be strictly earlier
// than notAfter.
int CheckUsagePeriod(const TimesValue& value) {
  const bool before = Present(value.notBefore), after = Present(value.notAfter);
  if (!before && !after) return kCertBadValue;
  if (before && after) {
    if (!ValidTime(value.notBefore) || !ValidTime(value.notAfter)) return kCertBadValue;
    if (CompareGeneralizedTime(value.notBefore, value.notAfter) >= 0) return kCertBadValue;
  }
  return 0;
}

int UsagePeriodCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<TimesValue>(value, out, CheckUsagePeriod);
}

// A single GeneralizedTime (0x18); the date is stored in notBefore, which the encoder reads back.
int InvalidityDateDecode(const unsigned char* content, uint32_t len, ExtensionValueList* values) {
  BERElement element;
  if (BERParseHeader(&element, content, len) != 0 || element.elementLen != len || element.identifier != 0x18)
    return kStructure;
  auto* value = new (std::nothrow) TimesValue();
  if (value == nullptr) return kCertNoMemory;
  const int status = DecodeGeneralizedTimeElement(element.content, element.contentLen, &value->notBefore);
  if (status != 0) {
    delete value;
    return status;
  }
  return Take(values, value);
}

int InvalidityDateEncode(const ExtensionValueList* values, BEROutput* out) {
  const ExtensionValue* first = nullptr;
  ExtensionValueListGet(values, 0, &first);
  const TimesValue* value = As<TimesValue>(first);
  if (value == nullptr) return kCertBadValue;
  BEREncoder encoder;
  return Finish(encoder, EncodeGeneralizedTimeElement(&encoder, 0x18, 0, &value->notBefore), out);
}

int CheckInvalidityDate(const TimesValue& value) { return ValidTime(value.notBefore) ? 0 : kCertBadValue; }
int InvalidityDateCopy(const ExtensionValue* value, ExtensionValue** out) {
  return CopyChecked<TimesValue>(value, out, CheckInvalidityDate);
}

// Masks for the objects a row applies to, combined with | in the table.
constexpr uint16_t kCert = kExtensionsOfCertificate, kCRL = kExtensionsOfCRL, kEntry = kExtensionsOfCRLEntry;
// Expands to the content octets of OID 2.5.29.n and its length of 3.
#define ID_CE(n) {0x55, 0x1D, n}, 3

// Handlers sit in the order copy, release, encode, decode. Row 0 carries a 12-octet identifier
// spelled from letters, so FindExtensionType matches it only for that exact byte string;
// UnknownExtensionType hands it out directly.
const ExtensionTypeRow kExtensionTypes[] = {
    {"UNKNOWN_TYPE", {'U', 'N', 'K', 'N', 'O', 'W', 'N', '_', 'T', 'Y', 'P', 'E'}, 12, kCert | kCRL | kEntry, 0,
     {BytesCopy, Release, UnknownEncode, UnknownDecode}},
    {"issuerAltName", ID_CE(18), kCert | kCRL, 0, {AltNameCopy, Release, AltNamesEncode, AltNamesDecode}},
    {"authorityKeyIdentifier", ID_CE(35), kCert | kCRL, 0,
     {AuthorityKeyIdCopy, Release, AuthorityKeyIdEncode, AuthorityKeyIdDecode}},
    {"basicConstraints", ID_CE(19), kCert, 1,
     {BasicConstraintsCopy, Release, BasicConstraintsEncode, BasicConstraintsDecode}},
    {"subjectAltName", ID_CE(17), kCert, 0, {AltNameCopy, Release, AltNamesEncode, AltNamesDecode}},
    {"certificatePolicies", ID_CE(32), kCert, 0, {PolicyCopy, Release, PoliciesEncode, PoliciesDecode}},
    {"policyConstraints", ID_CE(34), kCert, 1,
     {PolicyConstraintsCopy, Release, PolicyConstraintsEncode, PolicyConstraintsDecode}},
    {"subjectDirectoryAttributes", ID_CE(9), kCert, 0,
     {DirectoryAttributesCopy, Release, DirectoryAttributesEncode, DirectoryAttributesDecode}},
    {"subjectKeyIdentifier", ID_CE(14), kCert, 0, {BytesCopy, Release, KeyIdEncode, KeyIdDecode}},
    {"keyUsage", ID_CE(15), kCert, 0, {KeyUsageCopy, Release, KeyUsageEncode, KeyUsageDecode}},
    {"privateKeyUsagePeriod", ID_CE(16), kCert, 0, {UsagePeriodCopy, Release, UsagePeriodEncode, UsagePeriodDecode}},
    {"cRLNumber", ID_CE(20), kCRL, 0, {CrlNumberCopy, Release, CrlNumberEncode, CrlNumberDecode}},
    {"deltaCRLIndicator", ID_CE(27), kCRL, 1, {CrlNumberCopy, Release, CrlNumberEncode, CrlNumberDecode}},
    {"holdInstructionCode", ID_CE(23), kEntry, 0, {BytesCopy, Release, HoldEncode, HoldDecode}},
    {"invalidityDate", ID_CE(24), kEntry, 0,
     {InvalidityDateCopy, Release, InvalidityDateEncode, InvalidityDateDecode}},
    {"cRLReason", ID_CE(21), kEntry, 0, {ReasonCopy, Release, ReasonEncode, ReasonDecode}},
};

}  // namespace

// Linear search for an exact match on length and bytes; returns null when no row matches.
const ExtensionTypeRow* FindExtensionType(const unsigned char* oid, uint32_t len) {
  for (const ExtensionTypeRow& row : kExtensionTypes)
    if (row.oidLen == len && std::memcmp(row.oid, oid, len) == 0) return &row;
  return nullptr;
}

const ExtensionTypeRow* UnknownExtensionType() { return &kExtensionTypes[0]; }

}  // namespace crypto
