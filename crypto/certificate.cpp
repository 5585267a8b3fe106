/*
 * Decodes an X.509 certificate in stages and checks its signature. C_SetCertBER first runs
 * CertParseSigned, which keeps the normalised encoding and splits the to-be-signed part, algorithm
 * and signature as views into it. Next CertDecodeTBS checks the to-be-signed part without touching
 * the object, and only then does CertStoreFields copy its values into the public CertFields, which
 * hold the reused issuer, subject and extensions objects. C_VerifyCertSignature refuses
 * certificates with unrecognised critical extensions, then verifies the stored signature over the
 * to-be-signed bytes with the issuer key.
 */
#include "crypto/certificate.h"

#include <cstring>
#include <new>

#include "crypto/ber_hooks.h"
#include "crypto/cert_status.h"
#include "crypto/method_chooser.h"
#include "crypto/operation_families.h"
#include "crypto/rsa_key_info.h"
#include "crypto/signature_algorithm_ids.h"
#include "crypto/signature_handler.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Slots of the Certificate template.
enum CertSlot : uint32_t {
  kSlotVersion = 1, kSlotSerial, kSlotInnerAlgorithm, kSlotIssuer, kSlotStart, kSlotEnd, kSlotSubject,
  kSlotPublicKey, kSlotIssuerId, kSlotSubjectId, kSlotExtensions, kSlotCount
};

// Only the Name's outer SEQUENCE has a slot, so the whole Name is captured as bytes for later
// decoding by DecodeName.
#define NAME_ENTRIES(slot)                                                          \
  {0x30 | kBerOf, nullptr, nullptr, slot}, {0x31 | kBerOf, nullptr, nullptr, 0},    \
      {0x30, nullptr, nullptr, 0}, {0x06, nullptr, nullptr, 0}, {kBerAny, nullptr, nullptr, 0}, \
      {kBerEnd, nullptr, nullptr, 0}

// Certificate ::= SEQUENCE { TBSCertificate, AlgorithmIdentifier, BIT STRING }
const BERTemplateEntry kCertificateTemplate[] = {
    {0x30, nullptr, nullptr, 0},
    /* 1: TBSCertificate */ {0x30, nullptr, nullptr, 0},
    {0xA0 | kBerOptional, nullptr, nullptr, 0},
    {0x02, SmallIntegerDecodeHook, nullptr, kSlotVersion},
    {0x02, IntegerContentDecode, nullptr, kSlotSerial},
    {0x30, nullptr, nullptr, kSlotInnerAlgorithm},
    {0x06, nullptr, nullptr, 0},
    {kBerAny | kBerOptional, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    NAME_ENTRIES(kSlotIssuer),
    {0x30, nullptr, nullptr, 0},
    {0x17, UTCTimeDecodeHook, nullptr, kSlotStart},
    {0x17, UTCTimeDecodeHook, nullptr, kSlotEnd},
    {kBerEnd, nullptr, nullptr, 0},
    NAME_ENTRIES(kSlotSubject),
    {0x30, nullptr, nullptr, kSlotPublicKey},
    {0x30, nullptr, nullptr, 0},
    {0x06, nullptr, nullptr, 0},
    {kBerAny, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    {0x03, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    {0x81 | kBerImplicit | kBerOptional, BitStringDecodeHook, nullptr, kSlotIssuerId},
    {0x82 | kBerImplicit | kBerOptional, BitStringDecodeHook, nullptr, kSlotSubjectId},
    {0xA3 | kBerOptional, nullptr, nullptr, 0},
    {0x30 | kBerOf, nullptr, nullptr, kSlotExtensions},
    {0x30, nullptr, nullptr, 0},
    {0x06, nullptr, nullptr, 0},
    {0x01 | kBerOptional, nullptr, nullptr, 0},
    {0x04, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    /* AlgorithmIdentifier */ {0x30, nullptr, nullptr, 0},
    {0x06, nullptr, nullptr, 0},
    {kBerAny | kBerOptional, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    {0x03, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
};
// The TBSCertificate entry; CertDecodeTBS decodes with the template starting here, so the
// to-be-signed bytes are matched alone.
constexpr uint32_t kTBSEntry = 1;

// Slot 0 is unused, so the slot array has kSignedSlotCount entries with null first.
enum SignedSlot : uint32_t { kSignedTBS = 1, kSignedAlgorithm, kSignedBits, kSignedSlotCount };

// The signed envelope: the to-be-signed part is taken whole, not decoded.
const BERTemplateEntry kSignedTemplate[] = {
    {0x30, nullptr, nullptr, 0},
    {0x30, nullptr, nullptr, kSignedTBS},
    {kBerEnd, nullptr, nullptr, 0},
    {0x30, nullptr, nullptr, kSignedAlgorithm},
    {0x06, nullptr, nullptr, 0},
    {kBerAny | kBerOptional, nullptr, nullptr, 0},
    {kBerEnd, nullptr, nullptr, 0},
    {0x03, BitStringDecodeHook, nullptr, kSignedBits},
    {kBerEnd, nullptr, nullptr, 0},
};

struct SignatureRow {
  uint32_t code;
  AlgorithmInfoGetter identifierType;
};

// VerifySignedData keeps a getter list in this same order.
const SignatureRow kSignatureAlgorithmTable[] = {
    {kCertMD2WithRSA, GetAlgInfoMD2WithRSABER},
    {kCertMD5WithRSA, GetAlgInfoMD5WithRSABER},
    {kCertSHA1WithRSA, GetAlgInfoSHA1WithRSABER},
};

// The code of the signature algorithm named by a DER AlgorithmIdentifier.
int SignatureAlgorithmCode(const BERBytes& identifier, uint32_t* code) {
  DataItem item{const_cast<unsigned char*>(identifier.data), identifier.len};
  // Each row gets a fresh algorithm object; kErrAlgorithmInfo means the identifier is not of this
  // row's type, so the next row is tried.
  for (const SignatureRow& row : kSignatureAlgorithmTable) {
    AlgorithmObject* object = nullptr;
    int status = CreateAlgorithmObject(&object);
    if (status != 0) return kCertNoMemory;
    status = SetAlgorithmInfo(object, row.identifierType, &item);
    DestroyAlgorithmObject(&object);
    if (status == kErrAlgorithmInfo) continue;
    if (status == kErrNoMemory) return kCertNoMemory;
    if (status != 0) return kCertBadEncoding;
    *code = row.code;
    return 0;
  }
  return kCertAlgorithmUnsupported;
}

// A key object for the subject public key; the library's one key type is RSA.
int KeyFromSubjectKeyInfo(const BERBytes& publicKey, KeyObject** key) {
  // The key is only built to test the encoding; callers destroy it, and on failure it is already
  // destroyed here.
  int status = CreateKeyObject(key);
  if (status == 0) {
    DataItem item{const_cast<unsigned char*>(publicKey.data), publicKey.len};
    status = SetKeyInfo(*key, GetKeyInfoRSAPublicBER, &item);
  }
  if (status != 0) DestroyKeyObject(key);
  if (status == kErrKeyInfo) return kCertNoKeyType;
  if (status == kErrNoMemory) return kCertNoMemory;
  return status == 0 ? 0 : kCertBadKey;
}

// The BERBytes are views into the to-be-signed bytes; an absent optional field keeps null data,
// which CertStoreFields tests.
struct TBSValues {
  uint16_t version = 0;
  BERBytes serial, innerAlgorithm, issuer, subject, publicKey, extensions;
  uint32_t start = 0, end = 0;
  BERBitString issuerId, subjectId;
  bool hasIssuerId = false, hasSubjectId = false;
};

int DecodeName(NameObject* name, const BERBytes& encoding, bool allowEmpty, int code) {
  static const unsigned char kEmptyName[] = {0x30, 0x00};
  // The bytes 30 00 are an empty Name, allowed or refused by the caller. Any other encoding is
  // decoded, and its failures other than memory or cancellation become `code`.
  if (encoding.len == 2 && std::memcmp(encoding.data, kEmptyName, 2) == 0) {
    if (!allowEmpty) return code;
    return C_ResetName(name);
  }
  return StatusKeepOrDefault(C_SetNameBER(name, encoding.data, encoding.len), code);
}

}  // namespace

// `encoding` owns the normalised bytes; `tbs`, `algorithm` and `signature` point into it and are
// cleared with it. The `serial`, `publicKey`, `issuerId` and `subjectId` buffers own what `fields`
// points at.
struct CertificateObject final : CertLibObject {
  uint32_t tag = kCertificateObjectTag;
  unsigned char* encoding = nullptr;
  uint32_t encodingLen = 0;
  int parsed = 0;
  BERBytes tbs, algorithm;
  BERBitString signature;
  const CertContext* context = nullptr;
  CertFields fields;
  unsigned char* serial = nullptr;
  uint32_t serialLen = 0;
  unsigned char* publicKey = nullptr;
  uint32_t publicKeyLen = 0;
  unsigned char* issuerId = nullptr;
  unsigned char* subjectId = nullptr;

  ~CertificateObject() override {
    tag = 0;
    ResetSignedParts();
    ClearFields();
    C_DestroyNameObject(&fields.issuer);
    C_DestroyNameObject(&fields.subject);
    ExtensionsObjectDestroy(&fields.extensions);
  }
  // Drops the encoding and the views into it, so C_GetCertDER and C_VerifyCertSignature report
  // that there is nothing to return or verify.
  void ResetSignedParts() {
    CertLibFreeZero(&encoding, encodingLen);
    encodingLen = 0;
    parsed = 0;
    tbs = algorithm = {};
    signature = {};
  }
  // Frees the owned copies and resets every field except the issuer, subject and extensions
  // objects, which are kept and reused by the next set.
  void ClearFields() {
    CertLibFreeZero(&serial, serialLen);
    CertLibFreeZero(&publicKey, publicKeyLen);
    CertLibFreeZero(&issuerId, fields.issuerUniqueId.len);
    CertLibFreeZero(&subjectId, fields.subjectUniqueId.len);
    serialLen = publicKeyLen = 0;
    NameObject* issuer = fields.issuer;
    NameObject* subject = fields.subject;
    ExtensionsObject* extensions = fields.extensions;
    fields = CertFields{};
    fields.issuer = issuer;
    fields.subject = subject;
    fields.extensions = extensions;
  }
};

namespace {

bool Valid(const CertificateObject* certificate) {
  return certificate != nullptr && certificate->tag == kCertificateObjectTag;
}

// Checks the to-be-signed part in the order the library's rules give.
int CertDecodeTBS(const BERBytes& tbs, const BERBytes& outerAlgorithm, TBSValues* values, uint32_t* code) {
  void* slots[kSlotCount] = {};
  slots[kSlotVersion] = &values->version;
  slots[kSlotSerial] = &values->serial;
  slots[kSlotInnerAlgorithm] = &values->innerAlgorithm;
  slots[kSlotIssuer] = &values->issuer;
  slots[kSlotStart] = &values->start;
  slots[kSlotEnd] = &values->end;
  slots[kSlotSubject] = &values->subject;
  slots[kSlotPublicKey] = &values->publicKey;
  slots[kSlotIssuerId] = &values->issuerId;
  slots[kSlotSubjectId] = &values->subjectId;
  slots[kSlotExtensions] = &values->extensions;
  // The template is decoded from the TBSCertificate entry, matching the to-be-signed bytes alone.
  int status = BERDecode(nullptr, kCertificateTemplate + kTBSEntry, slots, tbs.data, tbs.len);
  if (status != 0) return StatusKeepOrDefault(status, kCertBadInput);
  // Version values 0 to 2 stand for v1 to v3.
  if (values->version > 2) return kCertVersion;
  if (values->end < values->start) return kCertValidityOrder;
  // The algorithm inside the signed part must equal the outer one byte for byte.
  if (values->innerAlgorithm.len != outerAlgorithm.len ||
      std::memcmp(values->innerAlgorithm.data, outerAlgorithm.data, outerAlgorithm.len) != 0)
    return kCertBadEncoding;
  status = SignatureAlgorithmCode(outerAlgorithm, code);
  if (status != 0) return status;
  KeyObject* key = nullptr;
  status = KeyFromSubjectKeyInfo(values->publicKey, &key);
  DestroyKeyObject(&key);
  if (status != 0) return status;
  // The names are checked in a scratch object, which accepts empty names; the version rule on
  // empty names applies only in CertStoreFields.
  NameObject* scratch = nullptr;
  status = C_CreateNameObject(&scratch);
  if (status == 0) status = DecodeName(scratch, values->issuer, true, kCertBadIssuer);
  if (status == 0) status = DecodeName(scratch, values->subject, true, kCertBadSubject);
  C_DestroyNameObject(&scratch);
  return status;
}

int CertStoreFields(CertificateObject* certificate, const TBSValues& values, uint32_t code) {
  CertFields& fields = certificate->fields;
  // From here on fields are replaced, and a failure below leaves whatever was stored before it.
  certificate->ClearFields();
  fields.version = values.version;
  fields.signatureAlgorithm = code;
  fields.validityStart = values.start;
  fields.validityEnd = values.end;
  certificate->serial = CertLibDup(values.serial.data, values.serial.len);
  certificate->serialLen = values.serial.len;
  certificate->publicKey = CertLibDup(values.publicKey.data, values.publicKey.len);
  certificate->publicKeyLen = values.publicKey.len;
  if (certificate->serial == nullptr || certificate->publicKey == nullptr) return kCertNoMemory;
  fields.serialNumber = certificate->serial;
  fields.serialNumberLen = values.serial.len;
  fields.subjectPublicKey = certificate->publicKey;
  fields.subjectPublicKeyLen = values.publicKey.len;
  int status = 0;
  if (fields.issuer == nullptr) status = C_CreateNameObject(&fields.issuer);
  if (status == 0 && fields.subject == nullptr) status = C_CreateNameObject(&fields.subject);
  if (status != 0) return status;
  // Only a v3 certificate (version 2) may have an empty issuer or subject.
  status = DecodeName(fields.issuer, values.issuer, values.version == 2, kCertBadIssuer);
  if (status == 0) status = DecodeName(fields.subject, values.subject, values.version == 2, kCertBadSubject);
  if (status != 0) return status;
  const BERBitString* ids[2] = {&values.issuerId, &values.subjectId};
  unsigned char** copies[2] = {&certificate->issuerId, &certificate->subjectId};
  CertUniqueId* outs[2] = {&fields.issuerUniqueId, &fields.subjectUniqueId};
  for (int i = 0; i < 2; ++i) {
    // Null data means the unique identifier was absent; present identifiers are not allowed in v1.
    if (ids[i]->data == nullptr) continue;
    if (values.version == 0) return kCertVersion;
    *copies[i] = CertLibDup(ids[i]->data, ids[i]->len);
    if (*copies[i] == nullptr) return kCertNoMemory;
    *outs[i] = {*copies[i], ids[i]->len, ids[i]->unusedBits};
  }
  if (fields.extensions == nullptr) {
    status = ExtensionsObjectCreate(&fields.extensions, kExtensionsOfCertificate, certificate->context);
    if (status != 0) return status;
  }
  // With no extensions the object is emptied, so extensions from a previous certificate do not
  // remain.
  if (values.extensions.data == nullptr) return ExtensionsReset(fields.extensions);
  if (values.version != 2) return kCertVersion;
  status = ExtensionsSetDER(fields.extensions, values.extensions.data, values.extensions.len);
  // The criticality codes are returned as they are; other failures except memory and cancellation
  // become kCertExtensions.
  if (status == kCertMustBeCritical || status == kCertUnknownCritical || status == kCertCriticalityFixed)
    return status;
  return StatusKeepOrDefault(status, kCertExtensions);
}

int CertParseSigned(CertificateObject* certificate, const unsigned char* data, uint32_t len) {
  BEROutput der;
  // The input is normalised through the whole Certificate template; the envelope is then split
  // from that output, so the kept views point into bytes the object owns.
  int status = BERDecodeToDER(&der, kCertificateTemplate, data, len);
  if (status != 0) return status;
  BERBytes tbs, algorithm;
  BERBitString signature;
  void* slots[kSignedSlotCount] = {nullptr, &tbs, &algorithm, &signature};
  status = BERDecode(nullptr, kSignedTemplate, slots, der.data, der.len);
  if (status != 0) {
    CertLibFreeZero(&der.data, der.len);
    return StatusKeepOrDefault(status, kCertBadInput);
  }
  // The previous encoding is freed only once the new one has parsed.
  certificate->ResetSignedParts();
  certificate->encoding = der.data;
  certificate->encodingLen = der.len;
  certificate->tbs = tbs;
  certificate->algorithm = algorithm;
  certificate->signature = signature;
  certificate->parsed = 1;
  return 0;
}

int VerifySignedData(const CertificateObject* certificate, KeyObject* key, const SurrenderContext* surrender) {
  // A signature that does not fill whole octets is refused before any key work.
  if (certificate->signature.unusedBits != 0) return kCertSignatureCheck;
  AlgorithmObject* object = nullptr;
  int status = CreateAlgorithmObject(&object);
  if (status == 0) {
    uint32_t code = 0;
    status = SignatureAlgorithmCode(certificate->algorithm, &code);
    // Indexed by the code minus kCertMD2WithRSA, which needs the three codes to be consecutive in
    // the order of kSignatureAlgorithmTable.
    const AlgorithmInfoGetter getters[] = {GetAlgInfoMD2WithRSABER, GetAlgInfoMD5WithRSABER, GetAlgInfoSHA1WithRSABER};
    DataItem identifier{const_cast<unsigned char*>(certificate->algorithm.data), certificate->algorithm.len};
    if (status == 0) status = SetAlgorithmInfo(object, getters[code - kCertMD2WithRSA], &identifier);
  }
  if (status == 0) status = VerifyInit(object, key, CertSignatureChooser, surrender);
  if (status == 0) status = VerifyUpdate(object, certificate->tbs.data, certificate->tbs.len, surrender);
  if (status == 0)
    status = VerifyFinal(object, certificate->signature.data, certificate->signature.len, nullptr, surrender);
  DestroyAlgorithmObject(&object);
  if (status == 0) return 0;
  // Every other failure, including a bad algorithm or key, reports as a failed signature check.
  if (status == kErrNoMemory || status == kCertNoMemory) return kCertNoMemory;
  if (status == kErrCancelled) return kCertCancelled;
  return kCertSignatureCheck;
}

}  // namespace

int C_CreateCertObject(CertificateObject** certificate, const CertContext* context) {
  if (certificate == nullptr) return kCertBadCertificate;
  // A null context is allowed; a non-null one must carry the context tag.
  if (context != nullptr && context->tag != kContextObjectTag) return kCertBadContext;
  auto* created = new (std::nothrow) CertificateObject();
  if (created == nullptr) return kCertNoMemory;
  created->context = context;
  int status = C_CreateNameObject(&created->fields.issuer);
  if (status == 0) status = C_CreateNameObject(&created->fields.subject);
  if (status == 0) status = ExtensionsObjectCreate(&created->fields.extensions, kExtensionsOfCertificate, context);
  // The destructor frees whichever sub-objects were created.
  if (status != 0) {
    delete created;
    return kCertNoMemory;
  }
  *certificate = created;
  return 0;
}

void C_DestroyCertObject(CertificateObject** certificate) {
  if (certificate == nullptr || !Valid(*certificate)) return;
  CertLibDestroy(certificate);
}

int C_SetCertBER(CertificateObject* certificate, const unsigned char* data, uint32_t len) {
  if (!Valid(certificate)) return kCertBadCertificate;
  if (data == nullptr || len == 0) return kCertBadInput;
  // On a parse failure the signed parts are reset, so the object reports no encoding even if it
  // had one before.
  int status = CertParseSigned(certificate, data, len);
  if (status != 0) {
    certificate->ResetSignedParts();
    return status;
  }
  TBSValues values;
  uint32_t code = 0;
  status = CertDecodeTBS(certificate->tbs, certificate->algorithm, &values, &code);
  if (status == 0) status = CertStoreFields(certificate, values, code);
  // Only the signed parts are reset here, and fields already replaced by CertStoreFields stay.
  if (status != 0) certificate->ResetSignedParts();
  return status;
}

int C_GetCertFields(CertificateObject* certificate, CertFields* fields) {
  if (!Valid(certificate)) return kCertBadCertificate;
  if (fields == nullptr) return kCertNoOutput;
  *fields = certificate->fields;
  return 0;
}

int C_GetCertDER(CertificateObject* certificate, const unsigned char** data, uint32_t* len) {
  if (!Valid(certificate)) return kCertBadCertificate;
  if (data == nullptr || len == nullptr) return kCertNoOutput;
  if (certificate->encoding == nullptr) return kCertSignature;
  *data = certificate->encoding;
  *len = certificate->encodingLen;
  return 0;
}

int C_VerifyCertSignature(CertificateObject* certificate, KeyObject* issuerKey, const SurrenderContext* surrender) {
  if (!Valid(certificate)) return kCertBadCertificate;
  if (issuerKey == nullptr) return kCertBadKey;
  int found = 0;
  // Unknown critical extensions are checked before the encoding, so they are reported even when
  // there is nothing to verify.
  if (ExtensionsFindUnknownCritical(certificate->fields.extensions, nullptr, &found) != 0) return kCertBadCertificate;
  if (found != 0) return kCertUnknownCritical;
  // Without an encoding (never set, or the last set failed) there is nothing to verify.
  const int status = certificate->parsed != 0 && certificate->encoding != nullptr
                         ? VerifySignedData(certificate, issuerKey, surrender)
                         : kCertNoCertificate;
  // Here kCertSignatureCheck and kCertNoCertificate both become kCertSignature, while memory and
  // cancellation failures keep their own codes.
  return StatusKeepOrDefault(status, kCertSignature);
}

}  // namespace crypto
