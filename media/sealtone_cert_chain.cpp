// The Sealtone chain uses OpenSSL's DSA and SHA-1 calls directly; OpenSSL 3 marks them as
// deprecated in favour of its provider interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "media/sealtone_cert_chain.h"

#include <openssl/bn.h>
#include <openssl/dsa.h>
#include <openssl/sha.h>

#include "media/sealtone_bytes.h"
#include "media/sealtone_root_key.h"

namespace media {

namespace {

// Head offsets of the five field lengths, in the order the fields follow the head.
constexpr size_t kFieldLengthAt[5] = {26, 38, 40, 42, 46};
constexpr size_t kSignedRangeLimit = 65535;

}  // namespace

void DsaKeyDeleter::operator()(DSA* key) const { DSA_free(key); }

CSealtoneCertChain::CSealtoneCertChain(const CSealtoneCertChain& other) {
  SetData(other.m_data.data(), other.m_data.size());
}

int CSealtoneCertChain::SetData(const uint8_t* bytes, size_t length) {
  m_data.assign(bytes, bytes + (bytes ? length : 0));
  m_certs.clear();
  size_t at = 0;
  while (at < m_data.size()) {
    if (m_certs.size() == kSealtoneMaxCertificates) return kSealtoneChainInvalid;
    Cert cert;
    if (!ParseCertificate(at, cert)) return kSealtoneChainInvalid;
    m_certs.push_back(std::move(cert));
  }
  const std::vector<uint8_t> root = SealtoneRootKey();
  for (size_t j = 0; j < m_certs.size(); ++j) {
    const bool first = j == 0;
    const uint8_t* issuerKey = first ? root.data() : m_data.data() + m_certs[j - 1].fieldAt[kKey];
    const size_t issuerLength = first ? root.size() : m_certs[j - 1].fieldLength[kKey];
    if (!VerifyCertificate(m_certs[j], issuerKey, issuerLength)) return kSealtoneChainInvalid;
  }
  return kSealtoneChainValid;
}

bool CSealtoneCertChain::ParseCertificate(size_t& at, Cert& cert) const {
  const size_t end = m_data.size();
  if (end - at < kSealtoneCertHeadSize) return false;
  const uint8_t* head = &m_data[at];
  cert.head = at;
  size_t position = at + kSealtoneCertHeadSize;
  for (int f = 0; f < 5; ++f) {
    const size_t length = SealtoneBe16(head + kFieldLengthAt[f]);
    if (end - position < length) return false;
    cert.fieldAt[f] = position;
    cert.fieldLength[f] = length;
    position += length;
  }
  cert.signedLength = position - at;
  if (cert.signedLength > kSignedRangeLimit || end - position < 4) return false;
  cert.signatureLength = SealtoneBe16(&m_data[position]);
  cert.trailerLength = SealtoneBe16(&m_data[position + 2]);
  position += 4;
  if (end - position < cert.signatureLength) return false;
  cert.signatureAt = position;
  position += cert.signatureLength;
  if (end - position < cert.trailerLength) return false;
  position += cert.trailerLength;
  const char* name = reinterpret_cast<const char*>(m_data.data() + cert.fieldAt[kName]);
  size_t nameLength = 0;
  while (nameLength < cert.fieldLength[kName] && name[nameLength] != '\0') ++nameLength;
  cert.name.assign(name, nameLength);
  at = position;
  return true;
}

bool CSealtoneCertChain::VerifyCertificate(const Cert& cert, const uint8_t* issuerKey, size_t issuerKeyLength) const {
  const DsaKeyPtr key = DsaKeyFromBlob(issuerKey, issuerKeyLength);
  if (!key) return false;
  uint8_t digest[SHA_DIGEST_LENGTH];
  SHA1(m_data.data() + cert.head, cert.signedLength, digest);
  return DsaVerifyRawSignature(digest, sizeof digest, m_data.data() + cert.signatureAt, cert.signatureLength,
                               key.get()) == 1;
}

const CSealtoneCertChain::Cert* CSealtoneCertChain::At(int i) const {
  return i >= 0 && static_cast<size_t>(i) < m_certs.size() ? &m_certs[static_cast<size_t>(i)] : nullptr;
}

const char* CSealtoneCertChain::GetCertName(int i) const {
  const Cert* cert = At(i);
  return cert ? cert->name.c_str() : nullptr;
}

uint32_t CSealtoneCertChain::GetCertValue(int i) const {
  const Cert* cert = At(i);
  return cert ? SealtoneBe32(&m_data[cert->head + 28]) : 0;
}

const uint8_t* CSealtoneCertChain::GetCertKey(int i) const {
  const Cert* cert = At(i);
  return cert && cert->fieldLength[kKey] > 0 ? &m_data[cert->fieldAt[kKey]] : nullptr;
}

size_t CSealtoneCertChain::GetKeyLength(int i) const {
  const Cert* cert = At(i);
  return cert ? cert->fieldLength[kKey] : 0;
}

const uint8_t* CSealtoneCertChain::GetLastKey() const { return GetCertKey(GetCertCount() - 1); }

size_t CSealtoneCertChain::GetLastKeyLength() const { return GetKeyLength(GetCertCount() - 1); }

size_t CSealtoneCertChain::GetCertSize(int i) const {
  const Cert* cert = At(i);
  if (!cert) return 0;
  size_t size = 52 + cert->signatureLength + cert->trailerLength;
  for (size_t length : cert->fieldLength) size += length;
  return size;
}

size_t CSealtoneCertChain::GetChainSize() const {
  size_t total = 0;
  for (int i = 0; i < GetCertCount(); ++i) total += GetCertSize(i);
  return total;
}

DsaKeyPtr CSealtoneCertChain::DsaKeyFromBlob(const uint8_t* blob, size_t length) {
  if (!blob || length < kSealtoneKeyBlobSize) return nullptr;
  DsaKeyPtr key(DSA_new());
  if (!key) return nullptr;
  BIGNUM* q = BN_bin2bn(blob, 20, nullptr);
  BIGNUM* p = BN_bin2bn(blob + 20, 128, nullptr);
  BIGNUM* g = BN_bin2bn(blob + 148, 128, nullptr);
  BIGNUM* y = BN_bin2bn(blob + 276, 128, nullptr);
  // DSA_set0_* take the numbers only when they succeed.
  const bool parameters = p && q && g && DSA_set0_pqg(key.get(), p, q, g) == 1;
  if (!parameters) {
    BN_free(p), BN_free(q), BN_free(g), BN_free(y);
    return nullptr;
  }
  if (!y || DSA_set0_key(key.get(), y, nullptr) != 1) {
    BN_free(y);
    return nullptr;
  }
  return key;
}

int CSealtoneCertChain::DsaVerifyRawSignature(const uint8_t* digest, size_t digestLength, const uint8_t* signature,
                                              size_t signatureLength, DSA* key) {
  if (!key || !digest) return -1;
  DSA_SIG* sig = DSA_SIG_new();
  if (!sig) return -1;
  const int half = static_cast<int>(signatureLength / 2);
  BIGNUM* r = BN_bin2bn(signature, half, nullptr);
  BIGNUM* s = BN_bin2bn(signature + half, half, nullptr);
  if (!r || !s || DSA_SIG_set0(sig, r, s) != 1) {
    BN_free(r), BN_free(s);
    DSA_SIG_free(sig);
    return -1;
  }
  const int result = DSA_do_verify(digest, static_cast<int>(digestLength), sig, key);
  DSA_SIG_free(sig);
  return result;
}

}  // namespace media
