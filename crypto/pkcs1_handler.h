#pragma once
// The PKCS #1 v1.5 handlers: a raw RSA method wrapped in block formatting. The private kind
// pads with block type 1 when encrypting (signing) and removes block type 2 when decrypting;
// the public kind pads with type 2 and removes type 1 (verifying). The whole message is
// collected by the updates and processed by the final.
#include <cstdint>

#include "crypto/algorithm_handler.h"
#include "crypto/info_types.h"

namespace crypto {

int GetAlgInfoRSAPrivatePKCS1(const AlgorithmInfoType** type);
int GetAlgInfoRSAPublicPKCS1(const AlgorithmInfoType** type);

class PKCS1Handler final : public CipherFamily {
 public:
  enum class Kind { Private, Public };
  explicit PKCS1Handler(Kind kind);
  ~PKCS1Handler() override;

  int BlockSize(uint32_t* size) override;  // always 535: the block is an inner detail
  int EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  // Both updates collect: 525 when the collection would exceed the room (k - 11 bytes when
  // encrypting, k when decrypting); nothing is output.
  int EncryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                    uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) override;
  int DecryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                    uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) override;
  int EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                   const SurrenderContext* surrender) override;
  // 525 unless exactly one block was collected; 524 for bad padding or a message longer than
  // k - 11 bytes; 536 when the message does not fit the output.
  int DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                   const SurrenderContext* surrender) override;

  // The modulus length in bytes after a successful init.
  uint32_t ModulusLength() const { return m_k; }

 private:
  int Init(int direction, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
  int Collect(uint32_t* outLen, const unsigned char* in, uint32_t inLen);
  int RunRaw(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
             const SurrenderContext* surrender);

  Kind m_kind;
  MethodSlot m_raw;
  unsigned char* m_block = nullptr;  // k bytes
  uint32_t m_k = 0;
  uint32_t m_collected = 0;
  uint32_t m_room = 0;
  int m_direction = -1;  // of the last successful init
};

}  // namespace crypto
