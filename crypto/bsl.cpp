/*
 * Wraps the toolkit's object-based digest, verify and base64 decode calls into single calls. Each
 * function builds its algorithm object, and for verification a key object, through the shared
 * helpers. It runs init, updates and final in order and stops at the first status that is not kOk.
 * OwnedObjects holds the objects so that its destructor releases them on every return. The split
 * digest functions instead hand one object to the caller across calls, and they destroy it on a
 * failed update and at the final.
 */
#include "crypto/bsl.h"

#include "crypto/base64.h"
#include "crypto/digest_algorithms.h"
#include "crypto/operation_families.h"
#include "crypto/rsa_key_info.h"
#include "crypto/signature_handler.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Output room given to DigestFinal by BSL_DigestFinal. The caller's buffer must hold this many
// bytes even for the 16-byte digest.
constexpr uint32_t kLongestDigest = 20;

AlgorithmInfoGetter DigestType(int type) {
  switch (type) {
    case kBSLDigestMD5: return GetAlgInfoMD5;
    case kBSLDigestSHA1: return GetAlgInfoSHA1;
    default: return nullptr;
  }
}

AlgorithmInfoGetter SignatureType(int type) {
  switch (type) {
    case kBSLSignatureMD5WithRSA: return GetAlgInfoMD5WithRSA;
    case kBSLSignatureSHA1WithRSA: return GetAlgInfoSHA1WithRSA;
    default: return nullptr;
  }
}

// Destroys the objects of a one-call function on every path out.
struct OwnedObjects {
  ~OwnedObjects() {
    DestroyAlgorithmObject(&algorithm);
    DestroyKeyObject(&key);
  }
  AlgorithmObject* algorithm = nullptr;
  KeyObject* key = nullptr;
};

// Creates an algorithm object of the type, ready for its family's init.
int MakeObject(AlgorithmInfoGetter type, AlgorithmObject** object) {
  // The type is set only after creation succeeds. On failure the partially built object stays with
  // the caller's holder for destruction.
  if (int status = CreateAlgorithmObject(object); status != kOk) return status;
  return SetAlgorithmInfo(*object, type, nullptr);
}

// A digest object of the type, initialised; 517 for a type that is not a digest.
int StartDigest(int type, AlgorithmObject** object) {
  AlgorithmInfoGetter digest = DigestType(type);
  if (digest == nullptr) return kErrUnsupported;
  if (int status = MakeObject(digest, object); status != kOk) return status;
  // The digest runs with MainChooser and no surrender callback.
  return DigestInit(*object, nullptr, MainChooser, nullptr);
}

template <typename Update>
int FeedItems(const DataItem* items, uint32_t itemCount, Update update) {
  for (uint32_t i = 0; i < itemCount; ++i) {
    // Items are fed in array order, and the first failing update ends the loop with its status.
    if (int status = update(items[i]); status != kOk) return status;
  }
  return kOk;
}

}  // namespace

int BSL_ComputeDigest(int type, const DataItem* items, uint32_t itemCount, unsigned char* out, uint32_t outSize) {
  OwnedObjects objects;
  if (int status = StartDigest(type, &objects.algorithm); status != kOk) return status;
  if (int status = FeedItems(items, itemCount,
                             [&](const DataItem& item) {
                               return DigestUpdate(objects.algorithm, item.data, item.len, nullptr);
                             });
      status != kOk)
    return status;
  uint32_t written = 0;
  // The reported byte count is discarded. DigestFinal checks outSize against the digest length.
  return DigestFinal(objects.algorithm, out, &written, outSize, nullptr);
}

int BSL_HashWithRSAVerifyAll(int type, const unsigned char* signature, uint32_t signatureLen, const DataItem* items,
                             uint32_t itemCount, const unsigned char* keyDer, uint32_t keyDerLen) {
  AlgorithmInfoGetter signatureType = SignatureType(type);
  if (signatureType == nullptr) return kErrUnsupported;
  OwnedObjects objects;
  if (int status = MakeObject(signatureType, &objects.algorithm); status != kOk) return status;
  if (int status = CreateKeyObject(&objects.key); status != kOk) return status;
  // DataItem holds a non-const pointer, so the caller's key bytes are cast for the key info
  // setter.
  DataItem der{const_cast<unsigned char*>(keyDer), keyDerLen};
  if (int status = SetKeyInfo(objects.key, GetKeyInfoRSAPublicBER, &der); status != kOk) return status;
  // The key is bound at verify init, after its DER info has been set.
  if (int status = VerifyInit(objects.algorithm, objects.key, MainChooser, nullptr); status != kOk) return status;
  if (int status = FeedItems(items, itemCount,
                             [&](const DataItem& item) {
                               return VerifyUpdate(objects.algorithm, item.data, item.len, nullptr);
                             });
      status != kOk)
    return status;
  // The signature is compared only after every item has been fed.
  return VerifyFinal(objects.algorithm, signature, signatureLen, nullptr, nullptr);
}

int BSL_DigestInit(AlgorithmObject** object, int type) {
  *object = nullptr;
  OwnedObjects objects;
  if (int status = StartDigest(type, &objects.algorithm); status != kOk) return status;
  *object = objects.algorithm;
  // Clearing the holder hands ownership to the caller instead of letting the destructor release
  // the object.
  objects.algorithm = nullptr;
  return kOk;
}

int BSL_DigestUpdate(AlgorithmObject** object, const unsigned char* data, uint32_t len) {
  int status = DigestUpdate(*object, data, len, nullptr);
  // A failed update ends the sequence, so the object is destroyed and the caller's pointer is
  // handled by DestroyAlgorithmObject.
  if (status != kOk) DestroyAlgorithmObject(object);
  return status;
}

int BSL_DigestFinal(AlgorithmObject** object, unsigned char* out) {
  uint32_t written = 0;
  int status = DigestFinal(*object, out, &written, kLongestDigest, nullptr);
  // The object is destroyed whether or not the final succeeded.
  DestroyAlgorithmObject(object);
  return status;
}

int BSL_ASCIIDecodeAll(unsigned char* out, uint32_t* outLen, const unsigned char* text, uint32_t textLen) {
  *outLen = 0;
  OwnedObjects objects;
  if (int status = MakeObject(GetAlgInfoBase64, &objects.algorithm); status != kOk) return status;
  if (int status = DecodeInit(objects.algorithm); status != kOk) return status;
  uint32_t written = 0;
  // The output room passed is textLen, because decoded output is never longer than its text. The
  // caller's buffer must therefore hold textLen bytes.
  if (int status = DecodeUpdate(objects.algorithm, out, &written, textLen, text, textLen); status != kOk)
    return status;
  *outLen = written;
  uint32_t tail = 0;
  // The final may emit the last buffered bytes into the room left after those written by the
  // update.
  if (int status = DecodeFinal(objects.algorithm, out + written, &tail, textLen - written); status != kOk)
    return status;
  *outLen += tail;
  return kOk;
}

}  // namespace crypto
