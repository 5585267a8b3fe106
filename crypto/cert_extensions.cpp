/*
 * Decodes a DER Extensions SEQUENCE into a list of entries and encodes it back. ExtensionsSetDER
 * checks each extension's syntax, criticality, allowed placement and duplicate OIDs, then builds
 * an entry from the type's handlers: decode fills its value list and encode stores a re-encoding
 * of those values. Entries are built in a local list and swapped in only after every extension
 * succeeds and the input is copied. ExtensionsGetDER returns that cached copy while it is not
 * marked changed, and otherwise rebuilds the SEQUENCE from each entry's stored re-encoding.
 * Objects carry a tag that the public calls check and the destructors clear.
 */
#include "crypto/cert_extensions.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "crypto/cert_status.h"

namespace crypto {

// Holds one extension's values. `handlers` points at the owning entry's own handler copy, which
// ExtensionValueListAdd needs for copy and release. The destructor clears the tag, so ValidList
// stops accepting the object.
struct ExtensionValueList final : CertLibObject {
  uint32_t tag = kExtensionValueListTag;
  const ExtensionHandlers* handlers = nullptr;
  ObjectList values;
  ~ExtensionValueList() override { tag = 0; }
};

namespace {

// One decoded extension. `valueEncoding` holds the handlers' re-encoding of `values`, which
// ExtensionsGetDER writes back as extnValue. The destructor hands it to CertLibFreeZero.
struct ExtensionEntry final : CertLibObject {
  SecureBytes oid;
  int critical = 0;
  const ExtensionTypeRow* type = nullptr;
  // The handlers are copied into the entry, so `values.handlers` can point into the entry itself
  // and lives exactly as long as it.
  ExtensionHandlers handlers{};
  ExtensionValueList values;
  BEROutput valueEncoding;
  ~ExtensionEntry() override { CertLibFreeZero(&valueEncoding.data, valueEncoding.len); }
};

bool ValidList(const ExtensionValueList* list) { return list != nullptr && list->tag == kExtensionValueListTag; }

// Criticality rules: an unknown type may only be non-critical; a known type whose default is
// critical may not appear non-critical.
int ExtensionCriticalityCheck(const ExtensionTypeRow* type, int critical) {
  // Examples: an unknown OID marked critical gives kCertUnknownCritical, and an unknown
  // non-critical one gives 0. A known type with defaultCritical set but flagged non-critical gives
  // kCertMustBeCritical.
  if (type == nullptr) return critical != 0 ? kCertUnknownCritical : 0;
  if (type->defaultCritical != 0 && critical == 0) return kCertMustBeCritical;
  return 0;
}

}  // namespace

// `kind` is fixed at creation to one of the three extension kinds. `encoding` caches the last DER
// accepted by ExtensionsSetDER. `emptyList` records that this DER was an empty SEQUENCE, so
// ExtensionsGetDER still emits it instead of nothing.
struct ExtensionsObject final : CertLibObject {
  uint32_t tag = kExtensionsObjectTag;
  uint16_t kind = 0;
  CachedEncoding encoding;
  const CertContext* context = nullptr;
  ObjectList entries;
  int emptyList = 0;
  ~ExtensionsObject() override { tag = 0; }
};

namespace {

bool Valid(const ExtensionsObject* object) { return object != nullptr && object->tag == kExtensionsObjectTag; }

const ExtensionEntry* EntryAt(const ObjectList& list, uint32_t i) { return static_cast<const ExtensionEntry*>(list.Get(i)); }

// Exact byte comparison of the encoded OID content, returning the first match. `position` is left
// untouched when nothing matches.
int FindIn(const ObjectList& list, const unsigned char* oid, uint32_t len, uint32_t* position) {
  for (uint32_t i = 0; i < list.Count(); ++i) {
    const ExtensionEntry* entry = EntryAt(list, i);
    if (entry->oid.Len() == len && std::memcmp(entry->oid.Data(), oid, len) == 0) {
      *position = i;
      return 0;
    }
  }
  return kCertNotFound;
}

// One Extension: SEQUENCE { extnID OBJECT IDENTIFIER, critical BOOLEAN OPTIONAL, extnValue OCTET STRING }.
// `seen` holds the OIDs of the extensions decoded so far (views into the input): a hash set
// keeps the duplicate check linear over lists of a million extensions.
int DecodeExtension(const BERElement& extension, uint16_t kind, ObjectList* entries,
                    std::unordered_set<std::string_view>* seen) {
  BERCursor fields(extension.content, extension.contentLen);
  BERElement oid, element;
  if (fields.Next(&oid) != 0 || oid.identifier != 0x06 || oid.contentLen == 0) return kCertBadEncoding;
  int critical = 0;
  // The optional BOOLEAN counts as true when its first content byte is nonzero, and as false when
  // it is empty.
  if (fields.Peek(0x01)) {
    fields.Next(&element);
    critical = element.contentLen > 0 && element.content[0] != 0 ? 1 : 0;
  }
  BERElement value;
  // extnValue must be an OCTET STRING and the last field, so any trailing field is rejected.
  if (fields.Next(&value) != 0 || value.identifier != 0x04 || !fields.AtEnd()) return kCertBadEncoding;
  if (value.contentLen == 0) return kCertBadEncoding;
  const ExtensionTypeRow* type = FindExtensionType(oid.content, oid.contentLen);
  int status = ExtensionCriticalityCheck(type, critical);
  if (status != 0) return status;
  // An unknown OID that passed the criticality check gets the unknown-type row, so the entry still
  // has handlers.
  if (type == nullptr) type = UnknownExtensionType();
  // `kinds` is a bitmask of places the type may appear. A type whose bits exclude `kind` is
  // refused here.
  if ((type->kinds & kind) == 0) return kCertExtensionPlace;
  auto* entry = new (std::nothrow) ExtensionEntry();
  if (entry == nullptr) return kCertNoMemory;
  entry->oid = SecureBytes(oid.content, oid.contentLen);
  entry->critical = critical;
  entry->type = type;
  entry->handlers = type->handlers;
  entry->values.handlers = &entry->handlers;
  // The entry keeps the handlers' re-encoding of the decoded values, not the original octets.
  status = type->handlers.decode(value.content, value.contentLen, &entry->values);
  if (status == 0) status = type->handlers.encode(&entry->values, &entry->valueEncoding);
  // The view points into the caller's input, so `seen` is only usable while that buffer lives,
  // which is within ExtensionsSetDER.
  const std::string_view oidBytes(reinterpret_cast<const char*>(oid.content), oid.contentLen);
  if (status == 0) {
    try {
      // The duplicate check runs only after a successful decode. A repeated OID fails as bad
      // encoding.
      if (!seen->insert(oidBytes).second) status = kCertBadEncoding;
    } catch (const std::bad_alloc&) {
      status = kCertNoMemory;
    }
  }
  if (status == 0 && entries->Append(entry) == kObjectListFailed) status = kCertNoMemory;
  // The entry is deleted on every failure, including a failed Append. Once appended, the list
  // holds it.
  if (status != 0) delete entry;
  return status;
}

}  // namespace

// `*object` is written only on success. A null context is allowed.
int ExtensionsObjectCreate(ExtensionsObject** object, uint16_t kind, const CertContext* context) {
  if (object == nullptr) return kCertBadExtensions;
  if (kind != kExtensionsOfCertificate && kind != kExtensionsOfCRL && kind != kExtensionsOfCRLEntry)
    return kCertExtensionsKind;
  if (context != nullptr && context->tag != kContextObjectTag) return kCertBadContext;
  auto* created = new (std::nothrow) ExtensionsObject();
  if (created == nullptr) return kCertNoMemory;
  created->kind = kind;
  created->context = context;
  *object = created;
  return 0;
}

void ExtensionsObjectDestroy(ExtensionsObject** object) {
  if (object == nullptr || !Valid(*object)) return;
  CertLibDestroy(object);
}

int ExtensionsSetDER(ExtensionsObject* object, const unsigned char* data, uint32_t len) {
  // The whole buffer must be exactly one SEQUENCE (elementLen == len), so trailing bytes are
  // rejected.
  if (data == nullptr || len == 0) return kCertBadInput;
  if (!Valid(object)) return kCertBadExtensions;
  BERElement outer;
  if (BERParseHeader(&outer, data, len) != 0 || outer.elementLen != len || outer.identifier != 0x30)
    return kCertBadEncoding;
  ObjectList entries;
  std::unordered_set<std::string_view> seen;
  BERCursor list(outer.content, outer.contentLen);
  while (!list.AtEnd()) {
    BERElement extension;
    if (list.Next(&extension) != 0 || extension.identifier != 0x30) return kCertBadEncoding;
    const int status = DecodeExtension(extension, object->kind, &entries, &seen);
    // The first failing extension aborts. The object keeps its previous entries and encoding
    // because nothing has been swapped yet.
    if (status != 0) return status;
  }
  // The copy is made before the swap, so running out of memory here also leaves the object
  // unchanged.
  unsigned char* copy = CertLibDup(data, len);
  if (copy == nullptr) return kCertNoMemory;
  object->entries.Swap(entries);
  object->encoding.Take(copy, len);
  // Set only for an input such as 30 00, an empty SEQUENCE.
  object->emptyList = object->entries.Count() == 0 ? 1 : 0;
  return 0;
}

int ExtensionsCount(ExtensionsObject* object, uint32_t* count) {
  if (!Valid(object)) return kCertBadExtensions;
  if (count == nullptr) return kCertNoOutput;
  *count = object->entries.Count();
  return 0;
}

int ExtensionsFind(ExtensionsObject* object, const unsigned char* oid, uint32_t len, uint32_t* position) {
  if (!Valid(object)) return kCertBadExtensions;
  if (position == nullptr) return kCertNoOutput;
  return FindIn(object->entries, oid, len, position);
}

// `found` is reset first. The scan stops at the first critical entry not recognised, and writes
// `position` only when one is found and `position` is non-null.
int ExtensionsFindUnknownCritical(ExtensionsObject* object, uint32_t* position, int* found) {
  if (!Valid(object)) return kCertBadExtensions;
  if (found == nullptr) return kCertNoOutput;
  *found = 0;
  for (uint32_t i = 0; i < object->entries.Count(); ++i) {
    const ExtensionEntry* entry = EntryAt(object->entries, i);
    // An entry counts as recognised only if its OID has a type row and its type is not the
    // unknown-type row.
    const bool recognised = FindExtensionType(entry->oid.Data(), entry->oid.Len()) != nullptr &&
                            entry->type != UnknownExtensionType();
    if (entry->critical != 0 && !recognised) {
      *found = 1;
      if (position != nullptr) *position = i;
      break;
    }
  }
  return 0;
}

int ExtensionsReset(ExtensionsObject* object) {
  if (!Valid(object)) return kCertBadExtensions;
  object->entries.Clear(true);
  object->encoding.Release();
  // After a reset the cache is gone and `emptyList` is 0, so ExtensionsGetDER returns empty output
  // with status 0.
  object->encoding.changed = 0;
  object->emptyList = 0;
  return 0;
}

int ExtensionsGetEntry(ExtensionsObject* object, uint32_t position, const ExtensionTypeRow** type, int* critical,
                       ExtensionValueList** values) {
  if (!Valid(object)) return kCertBadExtensions;
  // Get gives null for an out-of-range position, which is reported as kCertIndex.
  auto* entry = static_cast<ExtensionEntry*>(object->entries.Get(position));
  if (entry == nullptr) return kCertIndex;
  if (type != nullptr) *type = entry->type;
  if (critical != nullptr) *critical = entry->critical;
  // The list handed out is the one inside the entry owned by this object, not a copy.
  if (values != nullptr) *values = &entry->values;
  return 0;
}

int ExtensionsGetDER(ExtensionsObject* object, BEROutput* out) {
  if (!Valid(object)) return kCertBadExtensions;
  if (out == nullptr) return kCertNoOutput;
  *out = {};
  if (object->entries.Count() == 0 && object->emptyList == 0) return 0;
  if (object->encoding.data != nullptr && object->encoding.changed == 0) {
    out->data = CertLibDup(object->encoding.data, object->encoding.len);
    out->len = object->encoding.len;
    return out->data == nullptr ? kCertNoMemory : 0;
  }
  BEREncoder encoder;
  int status = encoder.Begin(0x30, false);
  // DER writes TRUE as 0xFF. The critical field is emitted only when set, since DER omits the
  // default FALSE.
  static const unsigned char kTrue = 0xFF;
  // The loop stops at the first encoder error, and that status passes through the remaining steps
  // unchanged.
  for (uint32_t i = 0; status == 0 && i < object->entries.Count(); ++i) {
    const ExtensionEntry* entry = EntryAt(object->entries, i);
    status = encoder.Begin(0x30, false);
    if (status == 0) status = BERPutValue(&encoder, entry->oid.Data(), entry->oid.Len(), 0x06);
    if (status == 0 && entry->critical != 0) status = BERPutValue(&encoder, &kTrue, 1, 0x01);
    if (status == 0) status = BERPutValue(&encoder, entry->valueEncoding.data, entry->valueEncoding.len, 0x04);
    if (status == 0) status = encoder.End();
  }
  if (status == 0) status = encoder.End();
  if (status == 0) status = encoder.Finish(out);
  return CodecToCertStatus(status);
}

int ExtensionValueListCount(const ExtensionValueList* list, uint32_t* count) {
  if (!ValidList(list)) return kCertBadValueList;
  if (count == nullptr) return kCertNoOutput;
  *count = list->values.Count();
  return 0;
}

int ExtensionValueListGet(const ExtensionValueList* list, uint32_t index, const ExtensionValue** value) {
  if (!ValidList(list)) return kCertBadValueList;
  if (value == nullptr) return kCertNoOutput;
  const CertLibObject* item = list->values.Get(index);
  if (item == nullptr) return kCertIndex;
  *value = static_cast<const ExtensionValue*>(item);
  return 0;
}

// Appends the pointer itself without copying or checking for null. If Append fails, the value is
// not released here.
int ExtensionValueListTake(ExtensionValueList* list, ExtensionValue* value) {
  if (!ValidList(list)) return kCertBadValueList;
  return list->values.Append(value) == kObjectListFailed ? kCertNoMemory : 0;
}

int ExtensionValueListAdd(ExtensionValueList* list, const ExtensionValue* value) {
  if (!ValidList(list)) return kCertBadValueList;
  if (value == nullptr) return kCertBadInput;
  // Copy and release handlers are both required: copy builds the stored value, and release frees
  // it if Append fails.
  if (list->handlers == nullptr || list->handlers->copy == nullptr || list->handlers->release == nullptr)
    return kCertHandlersMissing;
  ExtensionValue* copy = nullptr;
  const int status = list->handlers->copy(value, &copy);
  if (status != 0) return status;
  if (list->values.Append(copy) == kObjectListFailed) {
    list->handlers->release(copy);
    return kCertNoMemory;
  }
  return 0;
}

}  // namespace crypto
