#pragma once
// The handler of the digest family: binds an MD2, MD5 or SHA-1 method through the chooser and
// feeds it. Also built directly by the handlers that digest inside another algorithm
// (signatures, password-based encryption).
#include <cstdint>

#include "crypto/algorithm_handler.h"

namespace crypto {

class DigestHandler final : public DigestFamily {
 public:
  explicit DigestHandler(const AlgorithmInfoType* digestType);
  ~DigestHandler() override;

  int DigestInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int DigestUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) override;
  // 536 when outCapacity is below the digest length (the message is kept); otherwise the
  // digest is written and the method starts a new message.
  int DigestFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const SurrenderContext* surrender) override;
  // 0 until a method is bound.
  uint32_t DigestLength() const;

 private:
  MethodSlot m_slot;
};

}  // namespace crypto
