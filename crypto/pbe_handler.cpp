/*
 * Implements password-based encryption on top of the padded CBC handler. DeriveAndInit hashes the
 * password and an 8-byte salt, then rehashes the result for the remaining iterations into
 * m_digest. It builds a temporary key object from that buffer and hands it to the base class's
 * encrypt or decrypt init. The base class's parameter points into the same buffer, so it only
 * holds meaningful bytes once a derivation has run. The buffer is wiped when the handler is
 * destroyed.
 */
#include "crypto/cipher_handler.h"
#include "crypto/data_item.h"
#include "crypto/digest_handler.h"
#include "crypto/key_info_types.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

PBEHandler::PBEHandler(const AlgorithmInfoType* methodType, const AlgorithmInfoType* digestType,
                       const PBEParameters* parameters)
    : PaddedCBCHandler(methodType, nullptr), m_digestType(digestType), m_parameters(parameters) {
  // The parameter points at m_digest from offset 8, so it is filled by each later derivation
  // rather than copied here.
  SetParam(m_digest + 8);
}

PBEHandler::~PBEHandler() { SecureZero(m_digest, sizeof m_digest); }

int PBEHandler::EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return DeriveAndInit(kDirectionEncrypt, key, chooser, surrender);
}

int PBEHandler::DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return DeriveAndInit(kDirectionDecrypt, key, chooser, surrender);
}

int PBEHandler::DeriveAndInit(int direction, KeyObject* key, MethodChooser chooser,
                              const SurrenderContext* surrender) {
  DigestHandler digest(m_digestType);
  // The digest is started with no key and the caller's chooser; any failure is returned before the
  // password is read.
  if (int status = digest.DigestInit(nullptr, chooser, surrender); status != kOk) return status;
  void* value = nullptr;
  if (int status = GetKeyInfo(&value, key, GetKeyInfoItem); status != kOk) return status;
  const auto* password = static_cast<const DataItem*>(value);
  // A zero iteration count is rejected, because the loop below assumes the first digest counts as
  // one round.
  if (m_parameters->iterationCount == 0) return kErrData;

  // D = digest(password || salt), then D = digest(D) for each further iteration.
  uint32_t digestLen = 0;
  int status = digest.DigestUpdate(password->data, password->len, surrender);
  if (status == kOk) status = digest.DigestUpdate(m_parameters->salt, 8, surrender);
  if (status == kOk) status = digest.DigestFinal(m_digest, &digestLen, sizeof m_digest, surrender);
  // Example: with iterationCount 3, the first digest covers password||salt and this loop runs for
  // rounds 1 and 2, each hashing the previous digestLen bytes.
  for (uint32_t round = 1; status == kOk && round < m_parameters->iterationCount; ++round) {
    status = digest.DigestUpdate(m_digest, digestLen, surrender);
    if (status == kOk) status = digest.DigestFinal(m_digest, &digestLen, sizeof m_digest, surrender);
  }
  // Both the key taken from the start of m_digest and the parameter at offset 8 read from this
  // buffer, so digests shorter than 16 bytes are refused.
  if (status == kOk && digestLen < 16) status = kErrAlgorithmInfo;
  if (status != kOk) return status;

  KeyObject* derived = nullptr;
  status = CreateKeyObject(&derived);
  if (status == kOk) status = SetKeyInfo(derived, GetKeyInfoDES8Parity, m_digest);
  if (status == kOk) {
    status = direction == kDirectionEncrypt ? PaddedCBCHandler::EncryptInit(derived, chooser, surrender)
                                            : PaddedCBCHandler::DecryptInit(derived, chooser, surrender);
  }
  // The temporary key object is destroyed on every path once the base init has returned, whether
  // that init succeeded or not.
  DestroyKeyObject(&derived);
  return status;
}

}  // namespace crypto
