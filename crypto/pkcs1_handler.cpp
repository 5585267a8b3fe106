/*
 * Wraps a raw RSA cipher method in PKCS #1 v1.5 block formatting. Init chooses the raw method
 * through m_raw, reads its block size k and allocates a k-byte collection buffer. The updates only
 * append input to that buffer up to m_room, and the final pads and encrypts, or decrypts and
 * unpads, one block. m_direction holds the direction of the last successful init and gates every
 * later call. The info objects give callers handlers of either kind.
 */
#include "crypto/pkcs1_handler.h"

#include "crypto/pkcs1_block.h"
#include "crypto/rsa_raw.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Bytes of a block that PKCS #1 v1.5 reserves: 00, type, at least eight padding bytes, 00.
constexpr uint32_t kPKCS1Overhead = 11;
// Requires k of at least 12, so that an encrypt init leaves room for at least one message byte (k
// - 11).
constexpr uint32_t kPKCS1MinimumBlock = 12;

class PKCS1AlgorithmInfo final : public RecordOnlyAlgorithmInfo {
 public:
  explicit constexpr PKCS1AlgorithmInfo(PKCS1Handler::Kind kind) : m_kind(kind) {}
  bool HasHandler() const override { return true; }
  // Each call allocates a new handler of the recorded kind.
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override { return new PKCS1Handler(m_kind); }

 private:
  PKCS1Handler::Kind m_kind;
};

constexpr PKCS1AlgorithmInfo kAlgInfoRSAPrivatePKCS1(PKCS1Handler::Kind::Private);
constexpr PKCS1AlgorithmInfo kAlgInfoRSAPublicPKCS1(PKCS1Handler::Kind::Public);

}  // namespace

int GetAlgInfoRSAPrivatePKCS1(const AlgorithmInfoType** type) {
  *type = &kAlgInfoRSAPrivatePKCS1;
  return 0;
}

int GetAlgInfoRSAPublicPKCS1(const AlgorithmInfoType** type) {
  *type = &kAlgInfoRSAPublicPKCS1;
  return 0;
}

PKCS1Handler::PKCS1Handler(Kind kind) : m_kind(kind) {
  // The private kind wraps the raw private RSA method, the public kind the raw public one.
  m_raw.algorithm = kind == Kind::Private ? &AlgInfoRSAPrivateRaw : &AlgInfoRSAPublicRaw;
  m_raw.instantiate = InstantiateCipherMethod;
}

PKCS1Handler::~PKCS1Handler() {
  ReleaseMethodContext(&m_raw.context);
  ZeroAndFree(m_block, m_k);
}

// Reports no block size: returns kErrNotAvailable and leaves *size unwritten.
int PKCS1Handler::BlockSize(uint32_t*) { return kErrNotAvailable; }

int PKCS1Handler::Init(int direction, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // The state is reset first, so a failing init leaves the handler uninitialised and later calls
  // return kErrNotInitialised.
  m_direction = -1;
  m_raw.method = nullptr;
  m_collected = 0;
  if (int status = ChooseMethod(&m_raw, direction, key, 0, chooser, surrender); status != kOk) return status;
  const auto* method = static_cast<const CipherMethod*>(m_raw.method);
  const uint32_t k = method->blockSize(m_raw.context.block);
  if (k < kPKCS1MinimumBlock) return kErrNotAvailable;
  ZeroAndFree(m_block, m_k);
  m_block = static_cast<unsigned char*>(ToolkitMalloc(k));
  // m_k is cleared when allocation fails, so the destructor never wipes a length it does not own.
  m_k = m_block != nullptr ? k : 0;
  if (m_block == nullptr) return kErrNoMemory;
  // Encryption keeps 11 bytes for padding. Example: k 128 allows 117 message bytes, while
  // decryption must collect the full 128-byte block.
  m_room = direction == kDirectionEncrypt ? k - kPKCS1Overhead : k;
  m_direction = direction;
  return kOk;
}

int PKCS1Handler::EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Init(kDirectionEncrypt, key, chooser, surrender);
}

int PKCS1Handler::DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Init(kDirectionDecrypt, key, chooser, surrender);
}

int PKCS1Handler::Collect(uint32_t* outLen, const unsigned char* in, uint32_t inLen) {
  *outLen = 0;
  if (m_direction < 0) return kErrNotInitialised;
  // m_collected never exceeds m_room, so the subtraction cannot wrap. The check is on the total
  // collected, not on this call alone.
  if (inLen > m_room - m_collected) return kErrInputLength;
  ToolkitMemcpy(m_block + m_collected, in, inLen);
  m_collected += inLen;
  return kOk;
}

int PKCS1Handler::EncryptUpdate(unsigned char*, uint32_t* outLen, uint32_t, const unsigned char* in, uint32_t inLen,
                                AlgorithmObject*, const SurrenderContext*) {
  if (m_direction != kDirectionEncrypt) return m_direction < 0 ? kErrNotInitialised : kErrUnsupported;
  return Collect(outLen, in, inLen);
}

int PKCS1Handler::DecryptUpdate(unsigned char*, uint32_t* outLen, uint32_t, const unsigned char* in, uint32_t inLen,
                                AlgorithmObject*, const SurrenderContext*) {
  if (m_direction != kDirectionDecrypt) return m_direction < 0 ? kErrNotInitialised : kErrUnsupported;
  return Collect(outLen, in, inLen);
}

// One k-byte block through the raw method's update and final.
int PKCS1Handler::RunRaw(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                         const SurrenderContext* surrender) {
  const auto* method = static_cast<const CipherMethod*>(m_raw.method);
  *outLen = 0;
  uint32_t written = 0;
  // The whole k-byte block goes through update, and final writes into what remains of the output.
  // Non-zero low codes are mapped to toolkit statuses.
  if (int low = method->update(m_raw.context.block, out, &written, outCapacity, in, m_k, surrender)) {
    return LowCodeToStatus(low);
  }
  uint32_t finalLen = 0;
  if (int low = method->final(m_raw.context.block, out + written, &finalLen, outCapacity - written, surrender)) {
    return LowCodeToStatus(low);
  }
  *outLen = written + finalLen;
  return kOk;
}

int PKCS1Handler::EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                               const SurrenderContext* surrender) {
  *outLen = 0;
  if (m_direction != kDirectionEncrypt) return m_direction < 0 ? kErrNotInitialised : kErrUnsupported;
  // The raw output is one k-byte block, so less capacity than m_k is refused before any work is
  // done.
  if (outCapacity < m_k) return kErrOutputLength;
  // The padded block is built aside so that a failure keeps the collection intact.
  unsigned char* padded = static_cast<unsigned char*>(ToolkitMalloc(m_k));
  if (padded == nullptr) return kErrNoMemory;
  ToolkitMemcpy(padded, m_block, m_collected);
  // Private keys sign with block type 1; public keys encrypt with block type 2, which needs the
  // random object.
  int status = m_kind == Kind::Private ? PadBlockType1(padded, m_k, m_collected)
                                       : PadBlockType2(padded, m_k, m_collected, random, surrender);
  if (status == kOk) status = RunRaw(out, outLen, outCapacity, padded, surrender);
  ZeroAndFree(padded, m_k);
  if (status == kOk) {
    // The collection is cleared only on success, so after a failure the same message can be
    // finalised again.
    SecureZero(m_block, m_k);
    m_collected = 0;
  }
  return status;
}

int PKCS1Handler::DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject*,
                               const SurrenderContext* surrender) {
  *outLen = 0;
  if (m_direction != kDirectionDecrypt) return m_direction < 0 ? kErrNotInitialised : kErrUnsupported;
  // Decryption needs exactly one full block collected.
  if (m_collected != m_k) return kErrInputLength;
  uint32_t blockLen = 0;
  // The raw result is written back over m_block. The collection count is reset only once the raw
  // step succeeds.
  if (int status = RunRaw(m_block, &blockLen, m_k, m_block, surrender); status != kOk) return status;
  m_collected = 0;
  const unsigned char* message = nullptr;
  uint32_t messageLen = 0;
  int status = m_kind == Kind::Private ? UnpadBlockType2(m_block, m_k, &message, &messageLen)
                                       : UnpadBlockType1(m_block, m_k, &message, &messageLen);
  // Rejects padding shorter than eight bytes. Example: k 128 allows at most 117 message bytes, and
  // 118 would mean only 7 padding bytes.
  if (status == kOk && messageLen > m_k - kPKCS1Overhead) status = kErrData;
  if (status == kOk) {
    *outLen = messageLen;
    if (outCapacity < messageLen) {
      status = kErrOutputLength;
    } else {
      ToolkitMemcpy(out, message, messageLen);
    }
  }
  // The decrypted block is wiped on every path that reaches unpadding.
  SecureZero(m_block, m_k);
  return status;
}

}  // namespace crypto
