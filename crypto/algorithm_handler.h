/*
 * Declares the abstract interfaces that algorithm implementations derive from: a common base that
 * fixes how handlers are allocated and forbids copying them, and five family interfaces made only
 * of pure virtual methods. A concrete handler derives from one family and implements all of its
 * methods, and callers hold it through a base pointer. Each family groups its work into init,
 * update and final steps that return an int status. The keyed families take a key object, a method
 * chooser and a surrender context, and the cipher and signature families also take an algorithm
 * object passed as `random`.
 */
#pragma once
// Handlers: the per-object implementation of an algorithm family, made by the algorithm info
// type when the info is set. The family entry points (operation_families.h) check that the
// handler belongs to their family and dispatch to it. Handler memory goes through the toolkit
// allocator and is wiped when the handler is destroyed.
#include <cstddef>
#include <cstdint>

#include "crypto/method_chooser.h"
#include "crypto/surrender.h"

namespace crypto {

struct AlgorithmObject;
struct KeyObject;

class AlgorithmHandler {
 public:
  // Virtual so that deleting a handler through an AlgorithmHandler pointer runs the derived
  // destructor. It also makes the sized operator delete receive the derived object's full size, so
  // the wipe covers every derived field.
  virtual ~AlgorithmHandler() = default;

  // Non-throwing: a failed allocation makes the new-expression yield null.
  static void* operator new(std::size_t size) noexcept;
  // The size received is that of the whole object being destroyed, and the definition wipes that
  // many bytes before freeing them.
  static void operator delete(void* block, std::size_t size) noexcept;

 protected:
  // Protected, so only a family subclass can be constructed. Copying is deleted, so a handler's
  // internal state is never duplicated by value.
  AlgorithmHandler() = default;
  AlgorithmHandler(const AlgorithmHandler&) = delete;
  AlgorithmHandler& operator=(const AlgorithmHandler&) = delete;
};

class DigestFamily : public AlgorithmHandler {
 public:
  virtual int DigestInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) = 0;
  virtual int DigestUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) = 0;
  // outLen receives the length of the result, and outCapacity is the space available in out.
  virtual int DigestFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                          const SurrenderContext* surrender) = 0;
};

class RandomFamily : public AlgorithmHandler {
 public:
  virtual int RandomInit(MethodChooser chooser, const SurrenderContext* surrender) = 0;
  virtual int RandomUpdate(const unsigned char* seed, uint32_t seedLen, const SurrenderContext* surrender) = 0;
  virtual int GenerateBytes(unsigned char* out, uint32_t len, const SurrenderContext* surrender) = 0;
};

// Encrypt and decrypt.
class CipherFamily : public AlgorithmHandler {
 public:
  // Reports the cipher's block size through the pointer rather than as the return value, which
  // carries the status.
  virtual int BlockSize(uint32_t* size) = 0;
  virtual int EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) = 0;
  virtual int DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) = 0;
  // Update steps take an output buffer with its capacity because cipher output can be produced
  // before the final step.
  virtual int EncryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                            uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) = 0;
  virtual int DecryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                            uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) = 0;
  virtual int EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                           const SurrenderContext* surrender) = 0;
  virtual int DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                           const SurrenderContext* surrender) = 0;
};

// Sign and verify.
class SignatureFamily : public AlgorithmHandler {
 public:
  virtual int SignInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) = 0;
  virtual int VerifyInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) = 0;
  virtual int SignUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) = 0;
  virtual int VerifyUpdate(const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) = 0;
  virtual int SignFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject* random,
                        const SurrenderContext* surrender) = 0;
  virtual int VerifyFinal(const unsigned char* signature, uint32_t signatureLen, AlgorithmObject* random,
                          const SurrenderContext* surrender) = 0;
};

// Encode and decode (base64).
class CodecFamily : public AlgorithmHandler {
 public:
  // The codec family takes no key, chooser or surrender context. Its init only starts a fresh
  // encode or decode.
  virtual int EncodeInit() = 0;
  virtual int DecodeInit() = 0;
  virtual int EncodeUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                           uint32_t inLen) = 0;
  virtual int DecodeUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                           uint32_t inLen) = 0;
  virtual int EncodeFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity) = 0;
  virtual int DecodeFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity) = 0;
};

}  // namespace crypto
