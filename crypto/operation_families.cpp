/*
 * Routes each public digest, signature, cipher, random and codec call to the algorithm handler
 * stored in the caller's AlgorithmObject. A call first validates the algorithm object, key and
 * random object, then casts the handler to the family the call belongs to, and lets any call but
 * an init through only once the object's kInitialised flag is set. A successful init sets that
 * flag, so each object must be initialised before its update, final or generate calls. The random
 * family and GetBlockSize skip the shared Dispatch path and make their own checks in a slightly
 * different order.
 */
#include "crypto/operation_families.h"

#include "crypto/algorithm_handler.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
// The dispatch checks shared by every entry point: the handler must exist (515), belong to
// the family (517) and, unless this is an init, have had a successful init (514).
template <typename Family>
int FindHandler(AlgorithmObject* object, bool needsInit, Family** handler, int notInitialised = kErrNotInitialised) {
  // The null test has to come before the cast: dynamic_cast of a null pointer also yields null, so
  // without it a missing handler would be reported as an unsupported family.
  if (object->handler == nullptr) return kErrNoHandler;
  *handler = dynamic_cast<Family*>(object->handler);
  // The cast is null when the handler's dynamic type does not derive from Family, for example a
  // cipher handler reached through a digest entry point.
  if (*handler == nullptr) return kErrUnsupported;
  // The caller picks the code for a missing init; the random family passes its own code in place
  // of the default.
  if (needsInit && (object->flags & AlgorithmObject::kInitialised) == 0) return notInitialised;
  return kOk;
}

int MarkInitialised(AlgorithmObject* object, int status) {
  // Only a successful init sets the bit, and nothing in this file clears it. A failed init
  // therefore leaves the flags unchanged, so an object that succeeded before stays marked
  // initialised.
  if (status == kOk) object->flags |= AlgorithmObject::kInitialised;
  return status;
}

// Object checks in the common order: algorithm object, key, random object.
int CheckObjects(AlgorithmObject* object, const KeyObject* key, const AlgorithmObject* random) {
  // The checks run in sequence and stop at the first failure, so an invalid algorithm object is
  // reported before any problem with the key or the random object.
  if (int status = CheckAlgorithmObject(object); status != kOk) return status;
  if (int status = CheckKeyObject(key); status != kOk) return status;
  return CheckRandomObject(random);
}

// Every family except random goes through this path: object checks, then the handler lookup, then
// the family call. isInit does two jobs: it lifts the initialised requirement and it makes a
// successful result set the flag.
template <typename Family, typename Call>
int Dispatch(AlgorithmObject* object, const KeyObject* key, const AlgorithmObject* random, bool isInit, Call call) {
  if (int status = CheckObjects(object, key, random); status != kOk) return status;
  Family* handler = nullptr;
  // An init passes needsInit false, so it runs on a fresh object and also on one that was
  // initialised before.
  if (int status = FindHandler(object, !isInit, &handler); status != kOk) return status;
  int status = call(handler);
  // On a non-init call the handler's status is returned untouched, so a failing update or final
  // does not clear the flag.
  return isInit ? MarkInitialised(object, status) : status;
}
}  // namespace

int DigestInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // Only init calls hand a key to CheckObjects; update and final calls pass null there and for the
  // random object unless they forward one.
  return Dispatch<DigestFamily>(object, key, nullptr, true,
                                [&](DigestFamily* h) { return h->DigestInit(key, chooser, surrender); });
}

int DigestUpdate(AlgorithmObject* object, const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  return Dispatch<DigestFamily>(object, nullptr, nullptr, false,
                                [&](DigestFamily* h) { return h->DigestUpdate(in, inLen, surrender); });
}

int DigestFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                const SurrenderContext* surrender) {
  return Dispatch<DigestFamily>(object, nullptr, nullptr, false, [&](DigestFamily* h) {
    return h->DigestFinal(out, outLen, outCapacity, surrender);
  });
}

int SignInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Dispatch<SignatureFamily>(object, key, nullptr, true,
                                   [&](SignatureFamily* h) { return h->SignInit(key, chooser, surrender); });
}

int SignUpdate(AlgorithmObject* object, const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  return Dispatch<SignatureFamily>(object, nullptr, nullptr, false,
                                   [&](SignatureFamily* h) { return h->SignUpdate(in, inLen, surrender); });
}

int SignFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
              AlgorithmObject* random, const SurrenderContext* surrender) {
  // The random object is validated here before the signature handler receives it; the update calls
  // have no random object and pass null.
  return Dispatch<SignatureFamily>(object, nullptr, random, false, [&](SignatureFamily* h) {
    return h->SignFinal(out, outLen, outCapacity, random, surrender);
  });
}

int VerifyInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Dispatch<SignatureFamily>(object, key, nullptr, true,
                                   [&](SignatureFamily* h) { return h->VerifyInit(key, chooser, surrender); });
}

int VerifyUpdate(AlgorithmObject* object, const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender) {
  return Dispatch<SignatureFamily>(object, nullptr, nullptr, false,
                                   [&](SignatureFamily* h) { return h->VerifyUpdate(in, inLen, surrender); });
}

int VerifyFinal(AlgorithmObject* object, const unsigned char* signature, uint32_t signatureLen,
                AlgorithmObject* random, const SurrenderContext* surrender) {
  return Dispatch<SignatureFamily>(object, nullptr, random, false, [&](SignatureFamily* h) {
    return h->VerifyFinal(signature, signatureLen, random, surrender);
  });
}

int EncryptInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  // The cipher entry points mirror the signature ones, with the key checked only at init and a
  // random object checked on every update and final.
  return Dispatch<CipherFamily>(object, key, nullptr, true,
                                [&](CipherFamily* h) { return h->EncryptInit(key, chooser, surrender); });
}

int EncryptUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const unsigned char* in, uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) {
  return Dispatch<CipherFamily>(object, nullptr, random, false, [&](CipherFamily* h) {
    return h->EncryptUpdate(out, outLen, outCapacity, in, inLen, random, surrender);
  });
}

int EncryptFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 AlgorithmObject* random, const SurrenderContext* surrender) {
  return Dispatch<CipherFamily>(object, nullptr, random, false, [&](CipherFamily* h) {
    return h->EncryptFinal(out, outLen, outCapacity, random, surrender);
  });
}

int DecryptInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender) {
  return Dispatch<CipherFamily>(object, key, nullptr, true,
                                [&](CipherFamily* h) { return h->DecryptInit(key, chooser, surrender); });
}

int DecryptUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const unsigned char* in, uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender) {
  return Dispatch<CipherFamily>(object, nullptr, random, false, [&](CipherFamily* h) {
    return h->DecryptUpdate(out, outLen, outCapacity, in, inLen, random, surrender);
  });
}

int DecryptFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 AlgorithmObject* random, const SurrenderContext* surrender) {
  return Dispatch<CipherFamily>(object, nullptr, random, false, [&](CipherFamily* h) {
    return h->DecryptFinal(out, outLen, outCapacity, random, surrender);
  });
}

// The block size needs no init, only a valid object whose handler is a cipher; there is no key or
// random check.
int GetBlockSize(AlgorithmObject* object, uint32_t* size) {
  if (int status = CheckAlgorithmObject(object); status != kOk) return status;
  CipherFamily* handler = nullptr;
  if (int status = FindHandler(object, false, &handler); status != kOk) return status;
  return handler->BlockSize(size);
}

// The random family answers 539 for an invalid object and 538 before its init.
int RandomInit(AlgorithmObject* object, MethodChooser chooser, const SurrenderContext* surrender) {
  // The status from the object check is replaced by the random family's own code. No key or
  // random-object checks apply, and an init is allowed at any time.
  if (CheckAlgorithmObject(object) != kOk) return kErrRandomObject;
  RandomFamily* handler = nullptr;
  if (int status = FindHandler(object, false, &handler); status != kOk) return status;
  return MarkInitialised(object, handler->RandomInit(chooser, surrender));
}

int RandomUpdate(AlgorithmObject* object, const unsigned char* seed, uint32_t seedLen,
                 const SurrenderContext* surrender) {
  if (CheckAlgorithmObject(object) != kOk) return kErrRandomObject;
  RandomFamily* handler = nullptr;
  // Update and byte generation require a successful RandomInit first; the random family reports
  // its own not-initialised code rather than the shared one.
  if (int status = FindHandler(object, true, &handler, kErrRandomNotInitialised); status != kOk) return status;
  return handler->RandomUpdate(seed, seedLen, surrender);
}

int GenerateRandomBytes(AlgorithmObject* object, unsigned char* out, uint32_t len, const SurrenderContext* surrender) {
  if (CheckAlgorithmObject(object) != kOk) return kErrRandomObject;
  RandomFamily* handler = nullptr;
  if (int status = FindHandler(object, true, &handler, kErrRandomNotInitialised); status != kOk) return status;
  return handler->GenerateBytes(out, len, surrender);
}

int EncodeInit(AlgorithmObject* object) {
  // The codec family takes no key and no random object, so CheckObjects receives null for both on
  // every codec call.
  return Dispatch<CodecFamily>(object, nullptr, nullptr, true, [&](CodecFamily* h) { return h->EncodeInit(); });
}

int EncodeUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 const unsigned char* in, uint32_t inLen) {
  return Dispatch<CodecFamily>(object, nullptr, nullptr, false, [&](CodecFamily* h) {
    return h->EncodeUpdate(out, outLen, outCapacity, in, inLen);
  });
}

int EncodeFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity) {
  return Dispatch<CodecFamily>(object, nullptr, nullptr, false,
                               [&](CodecFamily* h) { return h->EncodeFinal(out, outLen, outCapacity); });
}

int DecodeInit(AlgorithmObject* object) {
  return Dispatch<CodecFamily>(object, nullptr, nullptr, true, [&](CodecFamily* h) { return h->DecodeInit(); });
}

int DecodeUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 const unsigned char* in, uint32_t inLen) {
  return Dispatch<CodecFamily>(object, nullptr, nullptr, false, [&](CodecFamily* h) {
    return h->DecodeUpdate(out, outLen, outCapacity, in, inLen);
  });
}

int DecodeFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity) {
  return Dispatch<CodecFamily>(object, nullptr, nullptr, false,
                               [&](CodecFamily* h) { return h->DecodeFinal(out, outLen, outCapacity); });
}

}  // namespace crypto
