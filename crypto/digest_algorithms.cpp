/*
 * Defines the MD2, MD5 and SHA-1 algorithm info types and wraps each digest's init, update and
 * final functions into a DigestMethod table. A caller names a digest by its getter, and the info
 * type's address identifies it. When an algorithm object needs a handler, the type makes a
 * DigestHandler, which then finds the matching method entry through a chooser.
 */
#include "crypto/digest_algorithms.h"

#include "crypto/digest_handler.h"
#include "crypto/md2.h"
#include "crypto/md5.h"
#include "crypto/sha1.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

class DigestAlgorithmInfo final : public RecordOnlyAlgorithmInfo {
 public:
  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override { return new DigestHandler(this); }
};

// There are three separate constants so that each digest has its own address, which serves as its
// identity.
constexpr DigestAlgorithmInfo kAlgInfoMD2;
constexpr DigestAlgorithmInfo kAlgInfoMD5;
constexpr DigestAlgorithmInfo kAlgInfoSHA1;

// Adapts one of the context-record digests to the method slots.
template <typename Context, uint32_t Length, void (*Init)(Context*),
          void (*Update)(Context*, const unsigned char*, uint32_t), void (*Final)(Context*, unsigned char*)>
struct DigestMethodOf {
  static int ContextSize(uint32_t* size, const void*) {
    *size = sizeof(Context);
    return kLowOk;
  }
  static int MethodInit(void* context) {
    Init(static_cast<Context*>(context));
    return kLowOk;
  }
  static int MethodUpdate(void* context, const unsigned char* in, uint32_t inLen) {
    Update(static_cast<Context*>(context), in, inLen);
    return kLowOk;
  }
  static int MethodFinal(void* context, unsigned char* out, uint32_t* outLen, uint32_t outCapacity) {
    // Checked before Final so that a short buffer leaves the running message untouched.
    if (outCapacity < Length) return kLowOutputLength;
    Final(static_cast<Context*>(context), out);
    *outLen = Length;
    return kLowOk;
  }
  static constexpr DigestMethod kMethod{ContextSize, MethodInit, MethodUpdate, MethodFinal, Length};
};

using MD2Method = DigestMethodOf<MD2Context, kMD2Length, MD2Init, MD2Update, MD2Final>;
using MD5Method = DigestMethodOf<MD5Context, kMD5Length, MD5Init, MD5Update, MD5Final>;
using SHA1Method = DigestMethodOf<SHA1Context, kSHA1Length, SHA1Init, SHA1Update, SHA1Final>;

}  // namespace

int GetAlgInfoMD2(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD2;
  // 0 is the success value for algorithm info getters.
  return 0;
}

int GetAlgInfoMD5(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD5;
  return 0;
}

int GetAlgInfoSHA1(const AlgorithmInfoType** type) {
  *type = &kAlgInfoSHA1;
  return 0;
}

// Registered under kDirectionDecrypt because that is the direction DigestHandler::DigestInit asks
// the chooser for.
const MethodEntry kMD2MethodEntry{&kAlgInfoMD2, kDirectionDecrypt, nullptr, &MD2Method::kMethod};
const MethodEntry kMD5MethodEntry{&kAlgInfoMD5, kDirectionDecrypt, nullptr, &MD5Method::kMethod};
const MethodEntry kSHA1MethodEntry{&kAlgInfoSHA1, kDirectionDecrypt, nullptr, &SHA1Method::kMethod};

}  // namespace crypto
