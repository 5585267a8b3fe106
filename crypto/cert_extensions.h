#pragma once
// Extensions of certificates, CRLs and CRL entries: the extensions object, its entries and
// their value lists, decoded through the table of extension types.
#include <cstdint>

#include "crypto/ber_codec.h"
#include "crypto/cert_extension_values.h"
#include "crypto/cert_objects.h"

namespace crypto {

constexpr uint32_t kExtensionValueListTag = 2003;
constexpr uint32_t kExtensionsObjectTag = 2005;
constexpr uint32_t kContextObjectTag = 2006;

// Kinds of extensions objects.
constexpr uint16_t kExtensionsOfCertificate = 1;
constexpr uint16_t kExtensionsOfCRL = 2;
constexpr uint16_t kExtensionsOfCRLEntry = 4;

struct ExtensionValueList;
struct ExtensionsObject;

// Optional argument of the certificate and extensions constructors. It would carry extension
// types added by an application; nothing in the player creates one, so only its tag is checked.
struct CertContext {
  uint32_t tag = kContextObjectTag;
};

// The handler set of an extension type.
struct ExtensionHandlers {
  int (*copy)(const ExtensionValue* value, ExtensionValue** out);  // checks and copies; 1795
  void (*release)(ExtensionValue* value);
  int (*encode)(const ExtensionValueList* values, BEROutput* out);
  int (*decode)(const unsigned char* content, uint32_t len, ExtensionValueList* values);
};

struct ExtensionTypeRow {
  const char* name;
  unsigned char oid[12];
  uint32_t oidLen;
  uint16_t kinds;  // where the type may appear
  int defaultCritical;
  ExtensionHandlers handlers;
};

// The built-in table; row 0 is UNKNOWN_TYPE.
const ExtensionTypeRow* FindExtensionType(const unsigned char* oid, uint32_t len);
const ExtensionTypeRow* UnknownExtensionType();

int ExtensionsObjectCreate(ExtensionsObject** object, uint16_t kind, const CertContext* context);
void ExtensionsObjectDestroy(ExtensionsObject** object);
// On failure the object keeps its previous entries and encoding.
int ExtensionsSetDER(ExtensionsObject* object, const unsigned char* data, uint32_t len);
int ExtensionsCount(ExtensionsObject* object, uint32_t* count);
int ExtensionsFind(ExtensionsObject* object, const unsigned char* oid, uint32_t len, uint32_t* position);
// found = 1 and the position of the first critical extension whose type is not recognised.
int ExtensionsFindUnknownCritical(ExtensionsObject* object, uint32_t* position, int* found);
int ExtensionsReset(ExtensionsObject* object);
// The entry at `position`: its type, criticality and value list (owned by the object).
int ExtensionsGetEntry(ExtensionsObject* object, uint32_t position, const ExtensionTypeRow** type, int* critical,
                       ExtensionValueList** values);
// The Extensions encoding: the one it was set from, or rebuilt; none for an empty object.
int ExtensionsGetDER(ExtensionsObject* object, BEROutput* out);

int ExtensionValueListCount(const ExtensionValueList* list, uint32_t* count);
int ExtensionValueListGet(const ExtensionValueList* list, uint32_t index, const ExtensionValue** value);
// Used by the decode handlers: the list takes ownership of the value.
int ExtensionValueListTake(ExtensionValueList* list, ExtensionValue* value);
// Adds a copy of the value through the copy handler (1797 no value; 1857 no handlers).
int ExtensionValueListAdd(ExtensionValueList* list, const ExtensionValue* value);

}  // namespace crypto
