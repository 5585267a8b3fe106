/*
 * Declares the public calls of each operation family: digest, sign, verify, encrypt, decrypt,
 * random generation, encode and decode. Each family is split into Init, Update and Final calls on
 * one AlgorithmObject. Calls that produce output take a buffer, its capacity and an out-parameter
 * for the length. Only encode and decode take no SurrenderContext, and only the Init calls outside
 * the random, encode and decode families take a key object and a MethodChooser.
 */
#pragma once
// The public entry points of the operation families. Each checks its objects (the algorithm
// object, then the key, then the random object), checks that the object's handler belongs to
// the family and has had a successful init where one is needed, and dispatches to the handler.
#include <cstdint>

#include "crypto/method_chooser.h"
#include "crypto/surrender.h"
#include "crypto/toolkit_objects.h"

namespace crypto {

int DigestInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
int DigestUpdate(AlgorithmObject* object, const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender);
// outCapacity bounds out, and *outLen receives the length of the digest.
int DigestFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                const SurrenderContext* surrender);

int SignInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
int SignUpdate(AlgorithmObject* object, const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender);
// The random object is passed only at the final step, where any padding that needs randomness is
// built.
int SignFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
              AlgorithmObject* random, const SurrenderContext* surrender);
int VerifyInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
int VerifyUpdate(AlgorithmObject* object, const unsigned char* in, uint32_t inLen, const SurrenderContext* surrender);
// Verification writes no output: the signature is an input here, so the outcome can only come back
// through the returned status.
int VerifyFinal(AlgorithmObject* object, const unsigned char* signature, uint32_t signatureLen,
                AlgorithmObject* random, const SurrenderContext* surrender);

int EncryptInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
// An update may produce nothing. PKCS1Handler's updates only collect their input and set *outLen
// to 0, so for that handler all output arrives at the final.
int EncryptUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const unsigned char* in, uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender);
// random reaches the handler's final. The public PKCS1Handler draws its block type 2 padding from
// it, and the private kind does not use it.
int EncryptFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 AlgorithmObject* random, const SurrenderContext* surrender);
int DecryptInit(AlgorithmObject* object, KeyObject* key, MethodChooser chooser, const SurrenderContext* surrender);
int DecryptUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                  const unsigned char* in, uint32_t inLen, AlgorithmObject* random, const SurrenderContext* surrender);
int DecryptFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 AlgorithmObject* random, const SurrenderContext* surrender);
// The block size of a cipher handler (535 for PKCS #1 handlers).
int GetBlockSize(AlgorithmObject* object, uint32_t* size);

// Random objects are initialised without a key object, unlike the cipher, sign and verify
// families.
int RandomInit(AlgorithmObject* object, MethodChooser chooser, const SurrenderContext* surrender);
int RandomUpdate(AlgorithmObject* object, const unsigned char* seed, uint32_t seedLen,
                 const SurrenderContext* surrender);
// PadBlockType2 calls this with a length of 1 for each padding byte and calls it again while the
// byte drawn is zero.
int GenerateRandomBytes(AlgorithmObject* object, unsigned char* out, uint32_t len, const SurrenderContext* surrender);

// Encode and decode take neither a key, a chooser nor a surrender context, so they cannot be
// paused or given a method choice.
int EncodeInit(AlgorithmObject* object);
int EncodeUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 const unsigned char* in, uint32_t inLen);
int EncodeFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity);
int DecodeInit(AlgorithmObject* object);
int DecodeUpdate(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
                 const unsigned char* in, uint32_t inLen);
int DecodeFinal(AlgorithmObject* object, unsigned char* out, uint32_t* outLen, uint32_t outCapacity);

}  // namespace crypto
