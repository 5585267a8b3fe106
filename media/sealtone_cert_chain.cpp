/*
 * Copies a certificate chain's bytes, parses them into offsets, and verifies each link with DSA
 * over SHA-1. SetData runs ParseCertificate certificate by certificate, recording positions in
 * m_data rather than copying fields. It then checks certificate 0 against the root key and each
 * later one against the key field of the certificate before it. Keys come from 404-byte blobs
 * through DsaKeyFromBlob, and signatures are checked by DsaVerifyRawSignature, both through the
 * calls SealtoneDsa loads. The getters read the recorded offsets back out of m_data.
 */
#include "media/sealtone_cert_chain.h"

#include "crypto/sha1.h"
#include "media/big_endian.h"
#include "media/sealtone_digest.h"
#include "media/sealtone_dsa_calls.h"
#include "media/sealtone_root_key.h"

namespace media {

namespace {

// Head offsets of the five field lengths, in the order the fields follow the head.
constexpr size_t kFieldLengthAt[5] = {26, 38, 40, 42, 46};
// Largest head-plus-fields length a certificate may have; ParseCertificate refuses longer ones.
constexpr size_t kSignedRangeLimit = 65535;

}  // namespace

// A key exists only when the calls were loaded.
void DsaKeyDeleter::operator()(DSA* key) const {
  if (key) SealtoneDsa()->dsaFree(key);
}

CSealtoneCertChain::CSealtoneCertChain(const CSealtoneCertChain& other) {
  // Parses and verifies the copied bytes again rather than copying m_certs; the answer is not
  // kept.
  SetData(other.m_data.data(), other.m_data.size());
}

int CSealtoneCertChain::SetData(const uint8_t* bytes, size_t length) {
  // A null pointer gives an empty copy whatever the length. An empty copy parses to no
  // certificates and returns kSealtoneChainValid.
  m_data.assign(bytes, bytes + (bytes ? length : 0));
  m_certs.clear();
  size_t at = 0;
  while (at < m_data.size()) {
    // A certificate beyond the tenth makes the whole chain invalid.
    if (m_certs.size() == kSealtoneMaxCertificates) return kSealtoneChainInvalid;
    Cert cert;
    // ParseCertificate moves at past the certificate only on success; earlier certificates stay in
    // m_certs.
    if (!ParseCertificate(at, cert)) return kSealtoneChainInvalid;
    m_certs.push_back(std::move(cert));
  }
  const std::vector<uint8_t> root = SealtoneRootKey();
  for (size_t j = 0; j < m_certs.size(); ++j) {
    const bool first = j == 0;
    // For example, certificate 2 is verified with the key field of certificate 1.
    const uint8_t* issuerKey = first ? root.data() : m_data.data() + m_certs[j - 1].fieldAt[kKey];
    const size_t issuerLength = first ? root.size() : m_certs[j - 1].fieldLength[kKey];
    if (!VerifyCertificate(m_certs[j], issuerKey, issuerLength)) return kSealtoneChainInvalid;
  }
  return kSealtoneChainValid;
}

bool CSealtoneCertChain::ParseCertificate(size_t& at, Cert& cert) const {
  const size_t end = m_data.size();
  // Each check compares a length with the bytes left (end minus position), which cannot wrap
  // because position never passes end.
  if (end - at < kSealtoneCertHeadSize) return false;
  const uint8_t* head = &m_data[at];
  cert.head = at;
  size_t position = at + kSealtoneCertHeadSize;
  for (int f = 0; f < 5; ++f) {
    // The five fields follow the 48-byte head back to back, in the order of the length offsets.
    const size_t length = ReadBe16(head + kFieldLengthAt[f]);
    if (end - position < length) return false;
    cert.fieldAt[f] = position;
    cert.fieldLength[f] = length;
    position += length;
  }
  // Head plus fields: a 48-byte head with fields of 10, 20, 0, 404 and 6 bytes gives 488.
  cert.signedLength = position - at;
  if (cert.signedLength > kSignedRangeLimit || end - position < 4) return false;
  // Two u16 lengths follow the fields, taking 4 bytes: S for the signature, then T for the
  // trailer.
  cert.signatureLength = ReadBe16(&m_data[position]);
  cert.trailerLength = ReadBe16(&m_data[position + 2]);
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
  // The caller's position moves only when the whole certificate, trailer included, fits.
  at = position;
  return true;
}

bool CSealtoneCertChain::VerifyCertificate(const Cert& cert, const uint8_t* issuerKey, size_t issuerKeyLength) const {
  // An issuer key field shorter than 404 bytes yields no key, so the certificate fails.
  const DsaKeyPtr key = DsaKeyFromBlob(issuerKey, issuerKeyLength);
  if (!key) return false;
  uint8_t digest[crypto::kSHA1Length];
  // The digest covers the head and the five fields, from cert.head for signedLength bytes.
  SealtoneSha1(m_data.data() + cert.head, cert.signedLength, digest);
  // Only 1 counts: both 0 (invalid) and -1 (error) fail the certificate.
  return DsaVerifyRawSignature(digest, sizeof digest, m_data.data() + cert.signatureAt, cert.signatureLength,
                               key.get()) == 1;
}

const CSealtoneCertChain::Cert* CSealtoneCertChain::At(int i) const {
  // A negative or too-large index gives null. So with no certificates, GetLastKey's index of -1
  // gives null and a length of 0.
  return i >= 0 && static_cast<size_t>(i) < m_certs.size() ? &m_certs[static_cast<size_t>(i)] : nullptr;
}

const char* CSealtoneCertChain::GetCertName(int i) const {
  const Cert* cert = At(i);
  return cert ? cert->name.c_str() : nullptr;
}

uint32_t CSealtoneCertChain::GetCertValue(int i) const {
  const Cert* cert = At(i);
  // Offset 28 lies inside the 48-byte head that every parsed certificate has.
  return cert ? ReadBe32(&m_data[cert->head + 28]) : 0;
}

const uint8_t* CSealtoneCertChain::GetCertKey(int i) const {
  const Cert* cert = At(i);
  // An empty key field gives null rather than a pointer to the next field.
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
  // 48 head bytes plus the 4 bytes of the two lengths. For example, fields of 10, 20, 0, 404 and 6
  // with S 40 and T 0 give 52 + 440 + 40 = 532.
  size_t size = 52 + cert->signatureLength + cert->trailerLength;
  for (size_t length : cert->fieldLength) size += length;
  return size;
}

size_t CSealtoneCertChain::GetChainSize() const {
  size_t total = 0;
  // After a valid SetData this equals m_data.size(), since parsing consumed every byte.
  for (int i = 0; i < GetCertCount(); ++i) total += GetCertSize(i);
  return total;
}

DsaKeyPtr CSealtoneCertChain::DsaKeyFromBlob(const uint8_t* blob, size_t length) {
  if (!blob || length < kSealtoneKeyBlobSize) return nullptr;
  const SealtoneDsaCalls* dsa = SealtoneDsa();
  if (!dsa) return nullptr;
  DsaKeyPtr key(dsa->dsaNew());
  if (!key) return nullptr;
  // Blob layout: q is 20 bytes at 0, then p at 20, g at 148 and y at 276, each 128 bytes, for 404
  // in all.
  BIGNUM* q = dsa->bnFromBytes(blob, 20, nullptr);
  BIGNUM* p = dsa->bnFromBytes(blob + 20, 128, nullptr);
  BIGNUM* g = dsa->bnFromBytes(blob + 148, 128, nullptr);
  BIGNUM* y = dsa->bnFromBytes(blob + 276, 128, nullptr);
  // DSA_set0_* take the numbers only when they succeed.
  const bool parameters = p && q && g && dsa->dsaSet0Pqg(key.get(), p, q, g) == 1;
  if (!parameters) {
    // DSA_set0_pqg took none of the numbers, so all four are freed here; BN_free ignores null.
    dsa->bnFree(p), dsa->bnFree(q), dsa->bnFree(g), dsa->bnFree(y);
    return nullptr;
  }
  // p, q and g now belong to the key and go with it; only y is still this function's to free.
  if (!y || dsa->dsaSet0Key(key.get(), y, nullptr) != 1) {
    dsa->bnFree(y);
    return nullptr;
  }
  return key;
}

int CSealtoneCertChain::DsaVerifyRawSignature(const uint8_t* digest, size_t digestLength, const uint8_t* signature,
                                              size_t signatureLength, DSA* key) {
  if (!key || !digest) return -1;
  const SealtoneDsaCalls* dsa = SealtoneDsa();
  if (!dsa) return -1;
  DSA_SIG* sig = dsa->sigNew();
  if (!sig) return -1;
  // A 40-byte signature gives r and s of 20 bytes each; with 41 bytes the last byte is ignored.
  const int half = static_cast<int>(signatureLength / 2);
  BIGNUM* r = dsa->bnFromBytes(signature, half, nullptr);
  BIGNUM* s = dsa->bnFromBytes(signature + half, half, nullptr);
  // DSA_SIG_set0 owns r and s only when it succeeds, so on failure they are freed here along with
  // the signature.
  if (!r || !s || dsa->sigSet0(sig, r, s) != 1) {
    dsa->bnFree(r), dsa->bnFree(s);
    dsa->sigFree(sig);
    return -1;
  }
  // DSA_do_verify's 1, 0 or -1 is returned as it is.
  const int result = dsa->doVerify(digest, static_cast<int>(digestLength), sig, key);
  dsa->sigFree(sig);
  return result;
}

}  // namespace media
