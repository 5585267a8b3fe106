#pragma once
// RSA signatures with PKCS #1 v1.5 block type 1 and a DigestInfo: the digest of the message is
// wrapped in its DigestInfo and the block is raised to the private exponent (sign), or the
// signature is raised to the public exponent and the recovered block compared with the one the
// digest calls for (verify).
#include <cstdint>

#include "crypto/algorithm_handler.h"
#include "crypto/digest_handler.h"
#include "crypto/digest_info.h"
#include "crypto/pkcs1_handler.h"

namespace crypto {

int GetAlgInfoMD2WithRSA(const AlgorithmInfoType** type);
int GetAlgInfoMD5WithRSA(const AlgorithmInfoType** type);
int GetAlgInfoSHA1WithRSA(const AlgorithmInfoType** type);

class SignatureHandler final : public SignatureFamily {
 public:
  SignatureHandler(const AlgorithmInfoType* digestType, const DigestIdentifier& identifier);

  int SignInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int VerifyInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int SignUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) override;
  int VerifyUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) override;
  int SignFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                const SurrenderContext* surrender) override;
  // 0 only when the signature block is exactly 00 01, FF padding, 00 and the DER DigestInfo of
  // this handler's digest over the message, with nothing after it. 525 for a signature that is
  // not as long as the modulus, 524 for a block without valid padding or a value not below the
  // modulus, 540 when the DigestInfo differs in any byte.
  int VerifyFinal(const unsigned char* signature, uint32_t signatureLen, AlgorithmObject* random,
                  const SurrenderContext* surrender) override;

 private:
  // The DigestInfo of the digest of everything fed since the last final.
  int ExpectedDigestInfo(unsigned char* out, uint32_t* outLen, const SurrenderContext* surrender);

  DigestHandler m_digest;
  const DigestIdentifier& m_identifier;
  PKCS1Handler m_public{PKCS1Handler::Kind::Public};
  PKCS1Handler m_private{PKCS1Handler::Kind::Private};
};

}  // namespace crypto
