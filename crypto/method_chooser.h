#pragma once
// Methods and method choosers. A chooser lists, for each algorithm type and direction, the
// methods that implement it and the key info each needs; a handler's init walks the chooser and
// binds the first method that accepts the key. Methods report low codes (toolkit_status.h).
#include <cstdint>

#include "crypto/info_types.h"
#include "crypto/resource_list.h"
#include "crypto/surrender.h"

namespace crypto {

constexpr int kDirectionDecrypt = 0;  // also verify, every digest and random method
constexpr int kDirectionEncrypt = 1;  // also sign

struct MethodContext {
  void* block = nullptr;
  uint32_t len = 0;
  ReleaseFunction release = nullptr;  // frees what the method hung off its context
};

struct CipherMethod {
  int (*contextSize)(uint32_t* size, const void* keyValue, const void* param);
  int (*init)(void* context, const void* keyValue, const void* param, int mode, const SurrenderContext* surrender);
  int (*update)(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                uint32_t inLen, const SurrenderContext* surrender);
  int (*final)(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity,
               const SurrenderContext* surrender);
  uint32_t (*outputSize)(const void* context, uint32_t inLen);
  uint32_t (*blockSize)(const void* context);
  void (*setRelease)(MethodContext* context);  // may be null
};

struct DigestMethod {
  int (*contextSize)(uint32_t* size, const void* param);
  int (*init)(void* context);
  int (*update)(void* context, const unsigned char* in, uint32_t inLen);
  int (*final)(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity);
  uint32_t digestLength;
};

struct RandomMethod {
  int (*contextSize)(uint32_t* size, const void* param);
  int (*init)(void* context);
  int (*seed)(void* context, const unsigned char* in, uint32_t inLen);
  int (*generate)(void* context, unsigned char* out, uint32_t len);
};

struct MethodEntry {
  const AlgorithmInfoType* algorithm;  // identity of the algorithm type
  int direction;
  KeyInfoGetter keyInfo;  // or null: the method needs no key
  const void* method;     // CipherMethod, DigestMethod or RandomMethod, by the algorithm's family
};

// A null-terminated array of entry pointers.
using MethodChooser = const MethodEntry* const*;

struct MethodSlot;
using InstantiateFunction = int (*)(MethodSlot* slot, const void* keyValue, int mode, const MethodEntry* entry,
                                    const SurrenderContext* surrender);

// What a method-bound handler holds: the chosen method, the algorithm it implements, the
// parameter handed to the method and the method's working context.
struct MethodSlot {
  const void* method = nullptr;
  const AlgorithmInfoType* algorithm = nullptr;
  const void* param = nullptr;
  InstantiateFunction instantiate = nullptr;
  MethodContext context;
};

struct KeyObject;

// Binds a method of the chooser to the slot (see method_chooser.cpp); 545 when none fits.
int ChooseMethod(MethodSlot* slot, int direction, KeyObject* key, int mode, MethodChooser chooser,
                 const SurrenderContext* surrender);

// Instantiate functions for the three method kinds: size the context, set it up, run init.
int InstantiateCipherMethod(MethodSlot* slot, const void* keyValue, int mode, const MethodEntry* entry,
                            const SurrenderContext* surrender);
int InstantiateDigestMethod(MethodSlot* slot, const void* keyValue, int mode, const MethodEntry* entry,
                            const SurrenderContext* surrender);
int InstantiateRandomMethod(MethodSlot* slot, const void* keyValue, int mode, const MethodEntry* entry,
                            const SurrenderContext* surrender);

// Calls the context's release function, wipes and frees its block.
void ReleaseMethodContext(MethodContext* context);

// The toolkit's choosers.
extern const MethodEntry* const MainChooser[];
extern const MethodEntry* const CertSignatureChooser[];

}  // namespace crypto
