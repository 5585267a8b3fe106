#pragma once
// CSealtoneCertChain: the chain of compact DSA certificates that every Sealtone mark block
// carries. Each certificate names an authority and holds its DSA public key; the first is signed
// by the built-in root key, every later one by the key of the certificate before it, and the
// last certificate's key signs the mark itself.
//
// Certificate layout (big-endian): a 48-byte head whose u16 at 26, 38, 40, 42 and 46 give the
// lengths of field 1, the name, field 3, the key and a trailing field, which follow the head in
// that order; then u16 signature length S, u16 trailer length T, the signature (r then s, S / 2
// bytes each) and T trailer bytes. The signature covers the head and the five fields.
//
// The chain keeps its own copy of the bytes; every length is checked against that copy.
#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

inline constexpr int kSealtoneChainValid = 0;
inline constexpr int kSealtoneChainInvalid = 5;
inline constexpr size_t kSealtoneKeyBlobSize = 404;  // q 20, p 128, g 128, y 128 bytes
inline constexpr size_t kSealtoneMaxCertificates = 10;
inline constexpr size_t kSealtoneCertHeadSize = 48;

struct DsaKeyDeleter {
  void operator()(DSA* key) const;
};
using DsaKeyPtr = std::unique_ptr<DSA, DsaKeyDeleter>;

class CSealtoneCertChain {
 public:
  CSealtoneCertChain() = default;
  CSealtoneCertChain(const CSealtoneCertChain& other);
  CSealtoneCertChain& operator=(const CSealtoneCertChain&) = delete;
  virtual ~CSealtoneCertChain() = default;

  // Copies the bytes (replacing an earlier copy), parses and verifies them: kSealtoneChainValid
  // or kSealtoneChainInvalid. After a failure the chain holds the certificates parsed so far.
  int SetData(const uint8_t* bytes, size_t length);

  int GetCertCount() const { return static_cast<int>(m_certs.size()); }
  // The authority's name, always zero-terminated (a name field without a zero byte ends at the
  // field's end); null when i is out of range.
  const char* GetCertName(int i) const;
  // The certificate's identifier (u32 at head offset 28); 0 when out of range.
  uint32_t GetCertValue(int i) const;
  const uint8_t* GetCertKey(int i) const;
  size_t GetKeyLength(int i) const;
  const uint8_t* GetLastKey() const;
  size_t GetLastKeyLength() const;
  // 52 plus the lengths of the five fields, the signature and the trailer; 0 when out of range.
  size_t GetCertSize(int i) const;
  size_t GetChainSize() const;
  const std::vector<uint8_t>& GetData() const { return m_data; }

  // A DSA key from a key blob; null when length < 404 or OpenSSL fails. Bytes past 404 are ignored.
  static DsaKeyPtr DsaKeyFromBlob(const uint8_t* blob, size_t length);
  // 1 valid, 0 invalid, -1 error (OpenSSL's answer). The signature is r then s, each
  // signatureLength / 2 bytes; an odd last byte is ignored.
  static int DsaVerifyRawSignature(const uint8_t* digest, size_t digestLength, const uint8_t* signature,
                                   size_t signatureLength, DSA* key);

 private:
  struct Cert {
    size_t head = 0;
    size_t fieldAt[5] = {};
    size_t fieldLength[5] = {};
    size_t signatureAt = 0;
    size_t signatureLength = 0;
    size_t trailerLength = 0;
    size_t signedLength = 0;  // head and fields
    std::string name;
  };
  enum Field { kField1, kName, kField3, kKey, kTrailing };

  bool ParseCertificate(size_t& at, Cert& cert) const;
  bool VerifyCertificate(const Cert& cert, const uint8_t* issuerKey, size_t issuerKeyLength) const;
  const Cert* At(int i) const;

  std::vector<uint8_t> m_data;
  std::vector<Cert> m_certs;
};

}  // namespace media
