/*
 * Keeps an owned list of DER certificates whose item 0 is the built-in root, appended by the
 * constructor, which also copies aside the root's subject key and validity start. ParseChainBlock
 * checks a length-prefixed block, feeds each certificate through AppendItems into AddCert, and
 * uses DropItemsFrom to undo a block that fails partway; it can then run Validate. Validate walks
 * items 1 onward, verifying each with a key built from the previous certificate while narrowing
 * the allowed validity window. Failures leave a reason in m_failure, and every item's bytes are
 * ToolkitMalloc blocks freed by the store.
 */
#include "crypto/cert_chain_store.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "crypto/bsl.h"
#include "crypto/base64.h"
#include "crypto/builtin_root.h"
#include "crypto/certificate.h"
#include "crypto/operation_families.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"

namespace crypto {

namespace {

// Big-endian read of four octets; for example 00 00 01 04 gives 260.
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The certificate of one item, decoded; released by the destructor.
class DecodedCert {
 public:
  // Create, load and field extraction are chained, so m_ok is true only when all three succeed;
  // later calls are skipped after the first failure.
  DecodedCert(const unsigned char* der, uint32_t len) {
    m_ok = C_CreateCertObject(&m_cert, nullptr) == 0 && C_SetCertBER(m_cert, der, len) == 0 &&
           C_GetCertFields(m_cert, &m_fields) == 0;
  }
  // Runs whether or not decoding succeeded, so a partly built object is still handed back to
  // C_DestroyCertObject.
  ~DecodedCert() { C_DestroyCertObject(&m_cert); }
  DecodedCert(const DecodedCert&) = delete;
  DecodedCert& operator=(const DecodedCert&) = delete;
  bool Ok() const { return m_ok; }
  CertificateObject* Cert() const { return m_cert; }
  const CertFields& Fields() const { return m_fields; }

 private:
  CertificateObject* m_cert = nullptr;
  CertFields m_fields;
  bool m_ok = false;
};

// On any failure the half-made key is destroyed, so the caller holds a key only when 0 is
// returned.
int MakeKey(KeyObject** key, const unsigned char* der, uint32_t len) {
  DataItem item{const_cast<unsigned char*>(der), len};
  int status = CreateKeyObject(key);
  if (status == 0) status = SetKeyInfo(*key, GetKeyInfoRSAPublicBER, &item);
  if (status != 0) DestroyKeyObject(key);
  return status;
}

// An intermediate must name itself a Tavoro CA: the last organizational unit (PrintableString or
// IA5String, at least 6 bytes) begins with "Tavoro" and ends with "CA".
bool IsTavoroCA(NameObject* subject) {
  // DER content octets of the organizationalUnitName OID 2.5.4.11.
  static const unsigned char kOrganizationalUnit[] = {0x55, 0x04, 0x0B};
  uint32_t count = 0;
  if (C_GetNameAVACount(subject, &count) != 0) return false;
  bool counted = false, passes = false;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* oid = nullptr;
    const unsigned char* value = nullptr;
    uint32_t oidLen = 0, length = 0;
    unsigned tag = 0;
    int newRDN = 0;
    if (C_GetNameAVA(subject, i, &oid, &oidLen, &tag, &value, &length, &newRDN) != 0) return false;
    if (oidLen != 3 || std::memcmp(oid, kOrganizationalUnit, 3) != 0) continue;
    if ((tag != kPrintableString && tag != kIA5String) || length < 6) continue;
    counted = true;
    // Each qualifying unit overwrites the result, so only the last OU that passes the tag and
    // length filter decides. For "TavoroXCA" (9 bytes), bytes 7 and 8 are 'C' and 'A', so it
    // passes.
    passes = std::memcmp(value, "Tavoro", 6) == 0 && value[length - 2] == 'C' && value[length - 1] == 'A';
  }
  return counted && passes;
}

// Base64 of the DER, as the certificate is appended in text form.
std::string ToBase64(const std::vector<unsigned char>& der) {
  // Sized from the input length; for 900 DER bytes this gives 1208. The string is trimmed to the
  // written length below.
  std::string text(der.size() / 3 * 4 + 8, '\0');
  AlgorithmObject* object = nullptr;
  uint32_t written = 0, tail = 0;
  auto* out = reinterpret_cast<unsigned char*>(text.data());
  const auto capacity = static_cast<uint32_t>(text.size());
  int status = CreateAlgorithmObject(&object);
  if (status == 0) status = SetAlgorithmInfo(object, GetAlgInfoBase64, nullptr);
  if (status == 0) status = EncodeInit(object);
  if (status == 0)
    status = EncodeUpdate(object, out, &written, capacity, der.data(), static_cast<uint32_t>(der.size()));
  if (status == 0) status = EncodeFinal(object, out + written, &tail, capacity - written);
  DestroyAlgorithmObject(&object);
  // An empty result signals failure, and the constructor treats it that way.
  if (status != 0) return std::string();
  text.resize(written + tail);
  return text;
}

}  // namespace

CCertChainStore::CCertChainStore() {
  // If this allocation fails, m_capacity stays 0 and AddCert allocates 4 items on the first
  // append.
  m_items = new (std::nothrow) Item[4]();
  if (m_items != nullptr) m_capacity = 4;
  const std::vector<unsigned char> root = BuiltinRootCertificate();
  const std::string text = ToBase64(root);
  // The root goes through the same decode-and-append path as any other base64 certificate. When
  // the store starts empty it lands at index 0, which Validate treats as the root.
  if (text.empty() || AddBase64Cert(text.data(), static_cast<uint32_t>(text.size())) != 0) return;
  DecodedCert decoded(m_items[0].bytes, m_items[0].length);
  if (!decoded.Ok()) return;
  // The root's key and validity start are copied out so that Validate never has to decode item 0.
  // On any early return m_rootKey stays null, and Validate then refuses chains longer than one
  // item.
  m_rootKey = static_cast<unsigned char*>(ToolkitMalloc(decoded.Fields().subjectPublicKeyLen));
  if (m_rootKey == nullptr) return;
  std::memcpy(m_rootKey, decoded.Fields().subjectPublicKey, decoded.Fields().subjectPublicKeyLen);
  m_rootKeyLen = decoded.Fields().subjectPublicKeyLen;
  m_rootWindowStart = decoded.Fields().validityStart;
}

CCertChainStore::~CCertChainStore() {
  for (uint32_t i = 0; i < m_count; ++i) ToolkitFree(m_items[i].bytes);
  delete[] m_items;
  ToolkitFree(m_rootKey);
}

int CCertChainStore::AddCert(unsigned char* bytes, uint32_t length) {
  if (m_count == m_capacity) {
    // Capacity doubles, 4, 8, 16 and so on. Only the pointers are copied over, so ownership of the
    // bytes moves to the new array.
    const uint32_t capacity = m_capacity == 0 ? 4 : m_capacity * 2;
    auto* items = new (std::nothrow) Item[capacity]();
    if (items == nullptr) {
      // The store owns `bytes` even when it cannot keep them, so they are freed here.
      ToolkitFree(bytes);
      return -1;
    }
    for (uint32_t i = 0; i < m_count; ++i) items[i] = m_items[i];
    delete[] m_items;
    m_items = items;
    m_capacity = capacity;
  }
  m_items[m_count] = {bytes, length};
  // Returns the slot just filled, the count before the increment.
  return static_cast<int>(m_count++);
}

int CCertChainStore::AddBase64Cert(const char* text, uint32_t length) {
  if (text == nullptr) return -1;
  // The output buffer is sized to the text length.
  auto* der = static_cast<unsigned char*>(ToolkitMalloc(length));
  if (der == nullptr) return -1;
  uint32_t derLen = 0;
  if (BSL_ASCIIDecodeAll(der, &derLen, reinterpret_cast<const unsigned char*>(text), length) != 0) {
    ToolkitFree(der);
    return -1;
  }
  return AddCert(der, derLen);
}

// Returns -1 so that callers can write `return Fail(...)`.
int CCertChainStore::Fail(std::string reason) {
  m_failure = std::move(reason);
  return -1;
}

int CCertChainStore::ParseChainBlock(const unsigned char* block, uint32_t available, int validate) {
  m_failure.clear();
  if (block == nullptr || available < 4) return Fail("chain block: shorter than its head");
  uint32_t remaining = ReadU32(block);
  // The second test keeps remaining + 4 within int for the return value. For example, with
  // available 100, a head of 96 is accepted and the call returns 100, while a head of 97 is
  // refused.
  if (remaining > available - 4 || remaining > static_cast<uint32_t>(std::numeric_limits<int>::max()) - 4)
    return Fail("chain block: claims " + std::to_string(remaining) + " bytes, " + std::to_string(available - 4) +
                " follow");
  const int result = static_cast<int>(remaining + 4);
  // A block that fails halfway takes back what it appended: a store reused after the failure
  // must not hold (and validate) the front of a cut chain.
  const uint32_t before = m_count;
  if (AppendItems(block, remaining) != 0) {
    DropItemsFrom(before);
    return -1;
  }
  // A validation failure returns -1 but keeps the appended items, unlike a read failure.
  if (validate != 0 && Validate() == 0) return -1;
  return result;
}

void CCertChainStore::DropItemsFrom(uint32_t count) {
  while (m_count > count) {
    --m_count;
    ToolkitFree(m_items[m_count].bytes);
    m_items[m_count] = {nullptr, 0};
  }
}

// Each item occupies 4 + length + pad bytes and stays a multiple of 4. For example, a word of
// 0x030003FD is pad 3 and length 1021, which makes a 1028-byte item.
int CCertChainStore::AppendItems(const unsigned char* block, uint32_t remaining) {
  const unsigned char* at = block + 4;
  while (remaining > 0) {
    // Offsets count from the start of the block, so the first item is at offset 4.
    const std::string where = "chain block offset " + std::to_string(at - block) + ": ";
    if (remaining < 4) return Fail(where + "item shorter than its word");
    const uint32_t word = ReadU32(at);
    const uint32_t pad = word >> 24;
    const uint32_t length = word & 0xFFFFFF;
    // The pad brings length + pad to a multiple of 4; a pad of 3 with length 1022 is rejected
    // because the sum is 1025.
    if (pad > 7 || (length + pad) % 4 != 0) return Fail(where + "pad " + std::to_string(pad) + " is wrong");
    // Length is at most 24 bits, so this sum cannot wrap.
    if (length + pad + 4 > remaining) return Fail(where + "certificate runs past the block");
    for (uint32_t i = 0; i < pad; ++i)
      if (at[4 + length + i] != 0) return Fail(where + "pad bytes are not zero");
    auto* der = static_cast<unsigned char*>(ToolkitMalloc(length));
    if (der == nullptr) return Fail(where + "out of memory");
    if (length != 0) std::memcpy(der, at + 4, length);
    // AddCert takes the copy even when it fails, so it must not be freed here.
    if (AddCert(der, length) < 0) return Fail(where + "out of memory");
    at += 4 + length + pad;
    remaining -= 4 + length + pad;
  }
  return 0;
}

// Item i is checked against the key and validity window taken from item i-1. The window starts as
// [root start, UINT32_MAX] and then becomes each accepted certificate's [start, end].
int CCertChainStore::Validate() {
  m_failure.clear();
  if (m_count == 0) return 0;
  KeyObject* key = nullptr;
  if (m_rootKey == nullptr || MakeKey(&key, m_rootKey, m_rootKeyLen) != 0) {
    // With no usable root key, a store holding only one item still reports valid.
    if (m_count == 1) return 1;
    m_failure = "the built-in root has no usable key";
    return 0;
  }
  uint32_t windowStart = m_rootWindowStart, windowEnd = std::numeric_limits<uint32_t>::max();
  for (uint32_t i = 1; i < m_count; ++i) {
    const std::string where = "certificate " + std::to_string(i) + ": ";
    DecodedCert decoded(m_items[i].bytes, m_items[i].length);
    const CertFields& fields = decoded.Fields();
    int status = 0;
    if (!decoded.Ok()) {
      m_failure = where + "does not decode";
    } else if ((status = C_VerifyCertSignature(decoded.Cert(), key, nullptr)) != 0) {
      m_failure = where + "not signed by certificate " + std::to_string(i - 1) + " (status " +
                  std::to_string(status) + ")";
    } else if (fields.validityStart < windowStart || fields.validityStart > windowEnd) {
      m_failure = where + "validity starts outside the window of certificate " + std::to_string(i - 1);
    } else if (i < m_count - 1 && !IsTavoroCA(fields.subject)) {
      m_failure = where + "intermediate without a Tavoro CA organizational unit";
    }
    // The previous key is released before the current certificate's key replaces it. That
    // certificate is still decoded at this point, so its fields can be read.
    DestroyKeyObject(&key);
    if (m_failure.empty() && MakeKey(&key, fields.subjectPublicKey, fields.subjectPublicKeyLen) != 0)
      m_failure = where + "subject key refused";
    if (!m_failure.empty()) return 0;
    windowStart = fields.validityStart;
    windowEnd = fields.validityEnd;
  }
  DestroyKeyObject(&key);
  return 1;
}

int CCertChainStore::ResolveIndex(uint32_t index, uint32_t* resolved) const {
  // kLastItem maps to m_count - 1. On an empty store this wraps, and the m_count == 0 test then
  // rejects it.
  if (index == kLastItem) index = m_count - 1;
  if (m_count == 0 || index >= m_count) return 0;
  *resolved = index;
  return 1;
}

int CCertChainStore::GetCertKey(uint32_t index, unsigned char** key, uint32_t* length) {
  uint32_t at = 0;
  if (key == nullptr || length == nullptr || ResolveIndex(index, &at) == 0) return 0;
  DecodedCert decoded(m_items[at].bytes, m_items[at].length);
  if (!decoded.Ok()) return 0;
  const CertFields& fields = decoded.Fields();
  // Allocated with std::malloc rather than ToolkitMalloc, so the caller frees it with std::free.
  auto* copy = static_cast<unsigned char*>(std::malloc(fields.subjectPublicKeyLen));
  if (copy == nullptr) return 0;
  std::memcpy(copy, fields.subjectPublicKey, fields.subjectPublicKeyLen);
  *key = copy;
  *length = fields.subjectPublicKeyLen;
  return 1;
}

int CCertChainStore::GetCertValidity(uint32_t index, uint32_t* start, uint32_t* end) {
  uint32_t at = 0;
  if (start == nullptr || end == nullptr || ResolveIndex(index, &at) == 0) return 0;
  DecodedCert decoded(m_items[at].bytes, m_items[at].length);
  if (!decoded.Ok()) return 0;
  *start = decoded.Fields().validityStart;
  *end = decoded.Fields().validityEnd;
  return 1;
}

}  // namespace crypto
