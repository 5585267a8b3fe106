/*
 * Signs and verifies with RSA over a message digest. The update calls only feed the digest, and
 * each final turns the digest into its DigestInfo. For signing, the private PKCS #1 handler pads
 * and exponentiates that DigestInfo. For verifying, the DigestInfo must match, byte for byte, what
 * the public handler recovers from the signature. Each of the three record-only info types makes a
 * SignatureHandler for its own digest, and the algorithm object owns and deletes that handler. An
 * init must succeed before the updates and the final.
 */
#include "crypto/signature_handler.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// A signature algorithm without an identifier of its own: its digest and the digest's
// identifier for the DigestInfo.
class SignatureAlgorithmInfo final : public RecordOnlyAlgorithmInfo {
 public:
  // Holds the identifier by reference, so the identifier object must outlive this info type and
  // every handler it makes.
  explicit constexpr SignatureAlgorithmInfo(const DigestIdentifier& identifier) : m_identifier(identifier) {}
  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override {
    const AlgorithmInfoType* digest = nullptr;
    // A failing digest getter gives a null handler, which SetAlgorithmInfo reports as 518.
    if (m_identifier.digest(&digest) != 0) return nullptr;
    return new SignatureHandler(digest, m_identifier);
  }

 private:
  const DigestIdentifier& m_identifier;
};

const SignatureAlgorithmInfo kAlgInfoMD2WithRSA(kMD2DigestIdentifier);
const SignatureAlgorithmInfo kAlgInfoMD5WithRSA(kMD5DigestIdentifier);
const SignatureAlgorithmInfo kAlgInfoSHA1WithRSA(kSHA1DigestIdentifier);

// Capacity handed to DigestFinal; 20 bytes is the longest of the MD2, MD5 and SHA-1 digests (16,
// 16 and 20 bytes).
constexpr uint32_t kLongestDigest = 20;

// Zeroed on every path out of the finals: digests and recovered blocks are message material.
struct WipedBytes {
  // Starts zeroed so a partly filled buffer holds no stale stack bytes; the destructor wipes it on
  // every return, early error returns included.
  explicit WipedBytes() { ToolkitMemset(bytes, 0, sizeof bytes); }
  ~WipedBytes() { SecureZero(bytes, sizeof bytes); }
  unsigned char bytes[kDigestInfoMaxLength];
};

}  // namespace

int GetAlgInfoMD2WithRSA(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD2WithRSA;
  return 0;
}

int GetAlgInfoMD5WithRSA(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD5WithRSA;
  return 0;
}

int GetAlgInfoSHA1WithRSA(const AlgorithmInfoType** type) {
  *type = &kAlgInfoSHA1WithRSA;
  return 0;
}

SignatureHandler::SignatureHandler(const AlgorithmInfoType* digestType, const DigestIdentifier& identifier)
    : m_digest(digestType), m_identifier(identifier) {}

int SignatureHandler::SignInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // The digest is started before the key is bound; if the digest init fails, the RSA side is left
  // uninitialised.
  if (int status = m_digest.DigestInit(nullptr, chooser, surrender); status != kOk) return status;
  return m_private.EncryptInit(key, chooser, surrender);
}

int SignatureHandler::VerifyInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  if (int status = m_digest.DigestInit(nullptr, chooser, surrender); status != kOk) return status;
  return m_public.DecryptInit(key, chooser, surrender);
}

int SignatureHandler::SignUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  return m_digest.DigestUpdate(in, inLen, surrender);
}

int SignatureHandler::VerifyUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  return m_digest.DigestUpdate(in, inLen, surrender);
}

// The raw digest is wiped when this returns, so only the encoded DigestInfo remains, in the
// caller's buffer.
int SignatureHandler::ExpectedDigestInfo(unsigned char* out, uint32_t* outLen, const SurrenderContext* surrender) {
  WipedBytes digest;
  uint32_t digestLen = 0;
  if (int status = m_digest.DigestFinal(digest.bytes, &digestLen, kLongestDigest, surrender); status != kOk)
    return status;
  return EncodeDigestInfo(m_identifier, digest.bytes, digestLen, out, kDigestInfoMaxLength, outLen);
}

// The output length is cleared before anything else, so any failure leaves 0. The PKCS #1 block
// then receives the DigestInfo in one update, and only EncryptFinal writes the signature, bounded
// by outCapacity.
int SignatureHandler::SignFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                                const SurrenderContext* surrender) {
  *outLen = 0;
  WipedBytes info;
  uint32_t infoLen = 0;
  if (int status = ExpectedDigestInfo(info.bytes, &infoLen, surrender); status != kOk) return status;
  uint32_t collected = 0;
  // Given no output room, the update only collects the DigestInfo; collected is not read
  // afterwards.
  if (int status = m_private.EncryptUpdate(nullptr, &collected, 0, info.bytes, infoLen, random, surrender);
      status != kOk)
    return status;
  return m_private.EncryptFinal(out, outLen, outCapacity, random, surrender);
}

int SignatureHandler::VerifyFinal(const unsigned char* signature, uint32_t signatureLen, AlgorithmObject* random,
                                  const SurrenderContext* surrender) {
  // Both buffers are wiped on return; recovered is sized for the longest DigestInfo, so
  // DecryptFinal's capacity bounds what can be recovered.
  WipedBytes expected, recovered;
  uint32_t expectedLen = 0;
  if (int status = ExpectedDigestInfo(expected.bytes, &expectedLen, surrender); status != kOk) return status;
  uint32_t collected = 0;
  if (int status = m_public.DecryptUpdate(nullptr, &collected, 0, signature, signatureLen, random, surrender);
      status != kOk)
    return status;
  uint32_t recoveredLen = 0;
  int status = m_public.DecryptFinal(recovered.bytes, &recoveredLen, sizeof recovered.bytes, random, surrender);
  // A recovered message too long for any DigestInfo is a malformed block.
  if (status == kErrOutputLength) return kErrData;
  if (status != kOk) return status;
  // The whole message must be the DigestInfo we would have signed: nothing after it, no other
  // encoding of the same values, no other parameters.
  if (recoveredLen != expectedLen || ToolkitMemcmp(recovered.bytes, expected.bytes, expectedLen) != 0)
    return kErrSignature;
  // Reached only after the length test and then the byte comparison pass. The length goes first,
  // so the comparison reads just expectedLen bytes, which both buffers hold. For example, a
  // recovered message with one extra trailing byte fails on length and gives 540.
  return kOk;
}

}  // namespace crypto
