/*
 * Runs a digest through a method slot. The constructor names the digest type, DigestInit lets a
 * chooser bind a method and its context, and update and final feed that context. Calls made before
 * a method is bound return kErrNotInitialised.
 */
#include "crypto/digest_handler.h"

#include "crypto/toolkit_status.h"

namespace crypto {

DigestHandler::DigestHandler(const AlgorithmInfoType* digestType) {
  m_slot.algorithm = digestType;
  m_slot.instantiate = InstantiateDigestMethod;
}

DigestHandler::~DigestHandler() { ReleaseMethodContext(&m_slot.context); }

int DigestHandler::DigestInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // Digests take no key: the key is not handed to the chooser.
  (void)key;
  // Cleared first so that if the chooser binds nothing, later calls see no method.
  m_slot.method = nullptr;
  return ChooseMethod(&m_slot, kDirectionDecrypt, nullptr, 0, chooser, surrender);
}

int DigestHandler::DigestUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* /*surrender*/) {
  if (m_slot.method == nullptr) return kErrNotInitialised;
  const auto* method = static_cast<const DigestMethod*>(m_slot.method);
  // Low-level method codes are turned into toolkit statuses here.
  return LowCodeToStatus(method->update(m_slot.context.block, in, inLen));
}

int DigestHandler::DigestFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                               const SurrenderContext* /*surrender*/) {
  if (m_slot.method == nullptr) return kErrNotInitialised;
  const auto* method = static_cast<const DigestMethod*>(m_slot.method);
  return LowCodeToStatus(method->final(m_slot.context.block, out, outLen, outCapacity));
}

uint32_t DigestHandler::DigestLength() const {
  if (m_slot.method == nullptr) return 0;
  return static_cast<const DigestMethod*>(m_slot.method)->digestLength;
}

}  // namespace crypto
