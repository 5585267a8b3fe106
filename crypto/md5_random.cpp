/*
 * Implements the MD5-based generator and exposes it as a random method and a random handler. Each
 * MD5RandomSeed feeds its material into a running MD5 kept in the context. MD5RandomGenerate turns
 * any pending material into a fresh 16-byte state, then hands out bytes from output blocks, each
 * the MD5 of the state, stepping the state after every block. The four method wrappers cast the
 * opaque context and report success. RandomHandler binds the method through ChooseMethod and
 * rejects seeding or generating until RandomInit has bound one.
 */
#include "crypto/md5_random.h"

#include "crypto/algorithm_handler.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Big-endian addition of `addend` (len bytes) to `value`, dropping the final carry.
void AddBigEndian(unsigned char* value, const unsigned char* addend, uint32_t len) {
  unsigned carry = 0;
  // The index runs from len - 1 down to 0, treating the last byte as least significant and
  // carrying toward the first.
  for (uint32_t i = len; i-- > 0;) {
    const unsigned sum = value[i] + addend[i] + carry;
    value[i] = static_cast<unsigned char>(sum);
    carry = sum >> 8;
  }
}

void IncrementBigEndian(unsigned char* value, uint32_t len) {
  for (uint32_t i = len; i-- > 0;) {
    // Stops at the first byte that did not wrap: ..., 0x12, 0xff becomes ..., 0x13, 0x00.
    if (++value[i] != 0) break;
  }
}

// The next output block is the digest of the state; the state then steps on: by one while
// fewer than two seedings were absorbed, by the odd increment afterwards.
void NextBlock(MD5RandomContext* context) {
  MD5Context digest;
  MD5Init(&digest);
  MD5Update(&digest, context->state, context->digestLength);
  MD5Final(&digest, context->output);
  SecureZero(&digest, sizeof digest);
  // A new block is fully undelivered; its bytes are taken from the front as left shrinks.
  context->left = context->digestLength;
  if (context->stage > 0) {
    IncrementBigEndian(context->state, context->digestLength);
  } else {
    AddBigEndian(context->state, context->increment, context->digestLength);
  }
}

}  // namespace

void MD5RandomInit(MD5RandomContext* context) {
  ToolkitMemset(context, 0, sizeof *context);
  // Stage 2 marks that no seeding has happened, and each seeding lowers it once.
  context->stage = 2;
  context->digestLength = kMD5Length;
  // Update and final are reached through stored pointers, and the seeding code only calls them
  // this way.
  context->digestUpdate = MD5Update;
  context->digestFinal = MD5Final;
  MD5Init(&context->md5);
}

void MD5RandomSeed(MD5RandomContext* context, const unsigned char* seed, uint32_t seedLen) {
  if (context->stage == 2) {
    // On the first seeding md5 holds nothing yet, and MD5Final also reinitialises it, so the seed
    // below starts a fresh digest.
    context->digestFinal(&context->md5, context->increment);  // MD5 of the empty string
    // Setting the low bit of the last byte makes the big-endian increment odd.
    context->increment[context->digestLength - 1] |= 1;
  }
  if (context->stage > 0) --context->stage;
  // Once two seedings have been taken, the first seed after output starts its digest with the
  // current state, so earlier material still counts.
  if (context->stage == 0 && context->pending == 0)
    context->digestUpdate(&context->md5, context->state, context->digestLength);
  context->digestUpdate(&context->md5, seed, seedLen);
  context->pending = 1;
}

void MD5RandomGenerate(MD5RandomContext* context, unsigned char* out, uint32_t len) {
  const uint32_t length = context->digestLength;
  if (context->pending != 0) {
    context->pending = 0;
    context->left = 0;
    // Replaces the state with the digest of all pending seed material. Setting left to 0 discards
    // the rest of the old output block.
    context->digestFinal(&context->md5, context->state);
  }
  // Delivers the rest of the current block and makes the next until the request fits. For example,
  // left 4 and len 10 copies 4 bytes, makes a block with left 16, then copies 6 bytes, leaving 10.
  while (context->left < len) {
    // The undelivered bytes are the last left bytes of output.
    ToolkitMemcpy(out, context->output + (length - context->left), context->left);
    out += context->left;
    len -= context->left;
    NextBlock(context);
  }
  ToolkitMemcpy(out, context->output + (length - context->left), len);
  context->left -= len;
}

namespace {

// The size depends on the type alone; the parameter is ignored.
int ContextSize(uint32_t* size, const void*) {
  *size = sizeof(MD5RandomContext);
  return kLowOk;
}
int MethodInit(void* context) {
  MD5RandomInit(static_cast<MD5RandomContext*>(context));
  return kLowOk;
}
int MethodSeed(void* context, const unsigned char* in, uint32_t inLen) {
  MD5RandomSeed(static_cast<MD5RandomContext*>(context), in, inLen);
  return kLowOk;
}
int MethodGenerate(void* context, unsigned char* out, uint32_t len) {
  MD5RandomGenerate(static_cast<MD5RandomContext*>(context), out, len);
  return kLowOk;
}
constexpr RandomMethod kMD5RandomMethod{ContextSize, MethodInit, MethodSeed, MethodGenerate};

class RandomHandler final : public RandomFamily {
 public:
  explicit RandomHandler(const AlgorithmInfoType* type) {
    m_slot.algorithm = type;
    m_slot.instantiate = InstantiateRandomMethod;
  }
  // Frees the method context, and whatever its release function attached, when the handler goes.
  ~RandomHandler() override { ReleaseMethodContext(&m_slot.context); }

  int RandomInit(MethodChooser chooser, const SurrenderContext* surrender) override {
    // Clearing the method first means a failed choice leaves the handler unbound, so seeding and
    // generating report kErrRandomNotInitialised.
    m_slot.method = nullptr;
    // Random methods are listed under kDirectionDecrypt and need no key.
    return ChooseMethod(&m_slot, kDirectionDecrypt, nullptr, 0, chooser, surrender);
  }
  int RandomUpdate(const unsigned char* seed, uint32_t seedLen, const SurrenderContext*) override {
    if (m_slot.method == nullptr) return kErrRandomNotInitialised;
    return LowCodeToStatus(Method()->seed(m_slot.context.block, seed, seedLen));
  }
  int GenerateBytes(unsigned char* out, uint32_t len, const SurrenderContext*) override {
    if (m_slot.method == nullptr) return kErrRandomNotInitialised;
    return LowCodeToStatus(Method()->generate(m_slot.context.block, out, len));
  }

 private:
  const RandomMethod* Method() const { return static_cast<const RandomMethod*>(m_slot.method); }
  MethodSlot m_slot;
};

class MD5RandomInfo final : public RecordOnlyAlgorithmInfo {
 public:
  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override { return new RandomHandler(this); }
};
constexpr MD5RandomInfo kAlgInfoMD5Random;

}  // namespace

int GetAlgInfoMD5Random(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD5Random;
  // The record itself carries no value.
  return 0;
}

// Matches the handler's choice: this algorithm, kDirectionDecrypt, no key getter, and the method
// table above.
const MethodEntry kMD5RandomMethodEntry{&kAlgInfoMD5Random, kDirectionDecrypt, nullptr, &kMD5RandomMethod};

}  // namespace crypto
