/*
 * Drives a chosen cipher method through a method slot for one direction at a time, and layers PKCS
 * #5 padding on DES-CBC. Init clears the last direction and the chosen method, then lets
 * ChooseMethod fill the slot. Update and final run only in the direction of the last successful
 * init, so the order is init, then any updates, then the final. The padded handler tracks the
 * plaintext length modulo 8 to build the padding at the encrypt final, and checks and strips it at
 * the decrypt final.
 */
#include "crypto/cipher_handler.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

CipherHandler::CipherHandler(const AlgorithmInfoType* methodType, const void* param, int mode) : m_mode(mode) {
  m_slot.algorithm = methodType;
  m_slot.param = param;
  // The slot carries the identity, the parameter (the IV for CBC) and the instantiation function;
  // the mode goes to ChooseMethod at every init.
  m_slot.instantiate = InstantiateCipherMethod;
}

CipherHandler::~CipherHandler() { ReleaseMethodContext(&m_slot.context); }

int CipherHandler::Init(int direction, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // Cleared first so a failed init leaves the handler rejecting updates and finals in both
  // directions.
  m_direction = -1;
  m_slot.method = nullptr;
  const int status = ChooseMethod(&m_slot, direction, key, m_mode, chooser, surrender);
  if (status == kOk) m_direction = direction;
  return status;
}

int CipherHandler::BlockSize(uint32_t* size) {
  // Fails with kErrNotInitialised on a handler that was never initialised.
  if (m_slot.method == nullptr) return kErrNotInitialised;
  *size = static_cast<const CipherMethod*>(m_slot.method)->blockSize(m_slot.context.block);
  return kOk;
}

int CipherHandler::MethodUpdate(int direction, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                                const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  if (m_direction != direction) return kErrNotInitialised;
  const auto* method = static_cast<const CipherMethod*>(m_slot.method);
  // The method's low-level code is mapped into a toolkit status.
  return LowCodeToStatus(method->update(m_slot.context.block, out, outLen, outCapacity, in, inLen, surrender));
}

int CipherHandler::MethodFinal(int direction, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                               const SurrenderContext* surrender) {
  if (m_direction != direction) return kErrNotInitialised;
  const auto* method = static_cast<const CipherMethod*>(m_slot.method);
  return LowCodeToStatus(method->final(m_slot.context.block, out, outLen, outCapacity, surrender));
}

int CipherHandler::EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Init(kDirectionEncrypt, key, chooser, surrender);
}

int CipherHandler::DecryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Init(kDirectionDecrypt, key, chooser, surrender);
}

int CipherHandler::EncryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                                 uint32_t inLen, AlgorithmObject*, const SurrenderContext* surrender) {
  return MethodUpdate(kDirectionEncrypt, out, outLen, outCapacity, in, inLen, surrender);
}

int CipherHandler::DecryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                                 uint32_t inLen, AlgorithmObject*, const SurrenderContext* surrender) {
  return MethodUpdate(kDirectionDecrypt, out, outLen, outCapacity, in, inLen, surrender);
}

int CipherHandler::EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject*,
                                const SurrenderContext* surrender) {
  return MethodFinal(kDirectionEncrypt, out, outLen, outCapacity, surrender);
}

int CipherHandler::DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, AlgorithmObject*,
                                const SurrenderContext* surrender) {
  return MethodFinal(kDirectionDecrypt, out, outLen, outCapacity, surrender);
}

// Padded CBC: mode 1 makes the decrypt method hold back the last block for the final.
PaddedCBCHandler::PaddedCBCHandler(const AlgorithmInfoType* methodType, const void* iv)
    : CipherHandler(methodType, iv, 1) {}

int PaddedCBCHandler::EncryptInit(KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // Resetting the count makes each message's padding independent of the previous one.
  m_plainModulo8 = 0;
  return CipherHandler::EncryptInit(key, chooser, surrender);
}

int PaddedCBCHandler::EncryptUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                                    const unsigned char* in, uint32_t inLen, AlgorithmObject* random,
                                    const SurrenderContext* surrender) {
  const int status = CipherHandler::EncryptUpdate(out, outLen, outCapacity, in, inLen, random, surrender);
  // Counted only after a successful update; adding inLen % 8 keeps the sum small. Inputs of 5 then
  // 6 bytes give 5, then 3.
  if (status == kOk) m_plainModulo8 = (m_plainModulo8 + inLen % 8) % 8;
  return status;
}

int PaddedCBCHandler::EncryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                                   AlgorithmObject* random, const SurrenderContext* surrender) {
  // A count of 3 gives 5 bytes of value 5; a count of 0 gives a full block of eight 8s, so padding
  // always adds 1 to 8 bytes.
  const uint32_t n = 8 - m_plainModulo8;
  unsigned char padding[8];
  ToolkitMemset(padding, static_cast<int>(n), n);
  // Padding goes through the ordinary update, so the method sees it as data before its final.
  int status = CipherHandler::EncryptUpdate(out, outLen, outCapacity, padding, n, random, surrender);
  if (status != kOk) return status;
  uint32_t finalLen = 0;
  status = MethodFinal(kDirectionEncrypt, out + *outLen, &finalLen, outCapacity - *outLen, surrender);
  if (status == kOk) m_plainModulo8 = 0;
  return status;
}

int PaddedCBCHandler::DecryptFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                                   AlgorithmObject* random, const SurrenderContext* surrender) {
  *outLen = 0;
  // Mode 1 holds back the last block, so the final is expected to return exactly 8 bytes.
  unsigned char block[16];
  uint32_t blockLen = 0;
  int status = CipherHandler::DecryptFinal(block, &blockLen, sizeof block, random, surrender);
  if (status == kOk && blockLen != 8) status = kErrInputLength;
  if (status == kOk) {
    const uint32_t n = block[7];
    // The last byte gives the pad length, which must be 1 to 8. Each of the last n bytes must
    // equal n; for example, a block ending 03 03 03 yields 5 plaintext bytes.
    bool padOk = n >= 1 && n <= 8;
    for (uint32_t i = 8 - (padOk ? n : 0); i < 8 && padOk; ++i) padOk = block[i] == n;
    if (!padOk) {
      status = kErrData;
    } else {
      *outLen = 8 - n;
      // On a short buffer, *outLen keeps the needed length alongside kErrOutputLength.
      if (outCapacity < *outLen) {
        status = kErrOutputLength;
      } else {
        ToolkitMemcpy(out, block, *outLen);
      }
    }
  }
  // The block holds decrypted plaintext, so it is zeroed on every path.
  SecureZero(block, sizeof block);
  return status;
}

}  // namespace crypto
