// Certificate decoding on arbitrary bytes: setting, reading the fields, checking the signature
// with the test root's key, and the same bytes as an Extensions list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/builtin_root.h"
#include "crypto/certificate.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_objects.h"

using namespace crypto;

namespace {

// The root's subject public key bytes are copied into a static vector once. If the root fails to
// decode, the vector stays empty and the copy is tried again on the next call. Each call builds a
// new key object from those bytes, and the caller destroys it.
KeyObject* RootKey() {
  static std::vector<unsigned char> key;
  if (key.empty()) {
    const std::vector<unsigned char> root = BuiltinRootCertificate();
    CertificateObject* cert = nullptr;
    CertFields fields;
    if (C_CreateCertObject(&cert, nullptr) == 0 &&
        C_SetCertBER(cert, root.data(), static_cast<uint32_t>(root.size())) == 0 &&
        C_GetCertFields(cert, &fields) == 0)
      key.assign(fields.subjectPublicKey, fields.subjectPublicKey + fields.subjectPublicKeyLen);
    C_DestroyCertObject(&cert);
  }
  KeyObject* object = nullptr;
  DataItem item{key.data(), static_cast<uint32_t>(key.size())};
  if (CreateKeyObject(&object) != 0) return nullptr;
  // A key object that SetKeyInfo rejects is destroyed here.
  if (SetKeyInfo(object, GetKeyInfoRSAPublicBER, &item) != 0) DestroyKeyObject(&object);
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap keeps the size within uint32_t for the toolkit calls.
  if (size > 1 << 20) return 0;
  const auto len = static_cast<uint32_t>(size);
  CertificateObject* cert = nullptr;
  if (C_CreateCertObject(&cert, nullptr) != 0) return 0;
  // Fields, the subject's AVA count and the signature check run only on bytes that set as a
  // certificate. None of their results is checked.
  if (C_SetCertBER(cert, data, len) == 0) {
    CertFields fields;
    C_GetCertFields(cert, &fields);
    uint32_t count = 0;
    C_GetNameAVACount(fields.subject, &count);
    // A fresh root key is built for each input and destroyed right after verification.
    KeyObject* key = RootKey();
    C_VerifyCertSignature(cert, key, nullptr);
    DestroyKeyObject(&key);
  }
  C_DestroyCertObject(&cert);

  // The same bytes are tried separately as an extensions list. DER output that encodes is released
  // with CertLibFreeZero.
  ExtensionsObject* extensions = nullptr;
  if (ExtensionsObjectCreate(&extensions, kExtensionsOfCertificate, nullptr) == 0) {
    if (ExtensionsSetDER(extensions, data, len) == 0) {
      BEROutput out;
      if (ExtensionsGetDER(extensions, &out) == 0) CertLibFreeZero(&out.data, out.len);
    }
    ExtensionsObjectDestroy(&extensions);
  }
  return 0;
}
