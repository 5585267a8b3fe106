#pragma once
// Handlers of the encrypt and decrypt families for the symmetric ciphers:
//   CipherHandler     binds a cipher method (RC4, or DES-CBC with the IV as parameter)
//   PaddedCBCHandler  DES-CBC with PKCS #5 padding added at the encrypt final and checked and
//                     removed at the decrypt final
//   PBEHandler        the padded handler keyed from a password (PKCS #5 v1.5 with MD5)
#include <cstdint>

#include "crypto/algorithm_handler.h"

namespace crypto {

class CipherHandler : public CipherFamily {
 public:
  // `methodType`: the algorithm identity the chooser's entries name; `param`: handed to the
  // method at init (the IV for CBC), owned by the algorithm object.
  CipherHandler(const AlgorithmInfoType* methodType, const void* param, int mode);
  ~CipherHandler() override;

  int BlockSize(uint32_t* size) override;
  int EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int EncryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                    uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) override;
  int DecryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                    uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) override;
  int EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                   const SurrenderContext* surrender) override;
  int DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                   const SurrenderContext* surrender) override;

 protected:
  // Runs the method's update or final for the direction of the last init; 514 when the last
  // successful init was of the other direction (or there was none).
  int MethodUpdate(int direction, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                   const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender);
  int MethodFinal(int direction, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const SurrenderContext* surrender);
  int Init(int direction, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
  void SetParam(const void* param) { m_slot.param = param; }

 private:
  MethodSlot m_slot;
  int m_mode;
  int m_direction = -1;  // of the last successful init
};

class PaddedCBCHandler : public CipherHandler {
 public:
  PaddedCBCHandler(const AlgorithmInfoType* methodType, const void* iv);

  int EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int EncryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                    uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) override;
  int EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                   const SurrenderContext* surrender) override;
  int DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                   const SurrenderContext* surrender) override;

 private:
  uint32_t m_plainModulo8 = 0;
};

struct PBEParameters {
  const unsigned char* salt;  // 8 bytes
  uint32_t iterationCount;
};

class PBEHandler final : public PaddedCBCHandler {
 public:
  // `parameters` point into memory of the algorithm object.
  PBEHandler(const AlgorithmInfoType* methodType, const AlgorithmInfoType* digestType, const PBEParameters* parameters);
  ~PBEHandler() override;

  int EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;
  int DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) override;

 private:
  // Derives the DES key and IV from the password in `key` and runs the DES-CBC init.
  int DeriveAndInit(int direction, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);

  unsigned char m_digest[20] = {};  // derived key in bytes 0-7, IV in bytes 8-15
  const AlgorithmInfoType* m_digestType;
  const PBEParameters* m_parameters;
};

}  // namespace crypto
