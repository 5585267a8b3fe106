/*
 * Binds a method from a chooser to a handler's MethodSlot. ChooseMethod walks the null-terminated
 * chooser and skips entries for another algorithm or direction. It fetches key info when an entry
 * asks for it and calls the slot's instantiate function; the first success sets slot->method. The
 * instantiate functions size the method's context through its contextSize, let ResizeContext
 * provide a block of that size, and run the method's init. ReleaseMethodContext undoes this when
 * the handler is done.
 */
#include "crypto/method_chooser.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
// These statuses stop the whole search; any other failure just moves on to the next entry.
bool EndsSearch(int status) {
  return status == kErrNoMemory || status == kErrCancelled || status == kErrSearchStop;
}

// Gives the context a block of exactly `size` bytes, after the method's release function has
// let go of what it hung off the old one.
int ResizeContext(MethodContext* context, uint32_t size) {
  // The release function runs even when the block is kept, so nothing the method attached survives
  // a rebinding.
  if (context->release != nullptr) {
    context->release(context->block);
    context->release = nullptr;
  }
  // A block of the right size is reused as it is, not zeroed; only new blocks are cleared below.
  if (context->block != nullptr && context->len == size) return kOk;
  ZeroAndFree(context->block, context->len);
  context->block = ToolkitMalloc(size);
  if (context->block == nullptr) {
    // A zero length keeps a later ZeroAndFree consistent with the null block.
    context->len = 0;
    return kErrNoMemory;
  }
  context->len = size;
  ToolkitMemset(context->block, 0, size);
  return kOk;
}
}  // namespace

void ReleaseMethodContext(MethodContext* context) {
  if (context->release != nullptr) {
    context->release(context->block);
    context->release = nullptr;
  }
  ZeroAndFree(context->block, context->len);
  // Nulling and zeroing the fields lets a later ResizeContext or release run without touching
  // freed memory.
  context->block = nullptr;
  context->len = 0;
}

int ChooseMethod(MethodSlot* slot, int direction, KeyObject* key, int mode, MethodChooser chooser,
                 const SurrenderContext* surrender) {
  // result ends up as the last failure that did not end the search, or kErrNoMethod when no entry
  // matched.
  int result = kErrNoMethod;
  if (chooser == nullptr) return result;
  for (const MethodEntry* const* at = chooser; *at != nullptr; ++at) {
    const MethodEntry* entry = *at;
    if (entry->algorithm != slot->algorithm || entry->direction != direction) continue;
    void* keyValue = nullptr;
    if (entry->keyInfo != nullptr) {
      int status = GetKeyInfo(&keyValue, key, entry->keyInfo);
      // A status that ends the search is returned at once; any other key-info failure is kept and
      // the next entry tried.
      if (EndsSearch(status)) return status;
      if (status != kOk) {
        result = status;
        continue;
      }
    }
    int status = slot->instantiate(slot, keyValue, mode, entry, surrender);
    if (status == kOk) {
      // The method is recorded only after instantiation succeeds, so a failed entry never stays
      // bound.
      slot->method = entry->method;
      return kOk;
    }
    if (EndsSearch(status)) return status;
    result = status;
  }
  return result;
}

int InstantiateCipherMethod(MethodSlot* slot, const void* keyValue, int mode, const MethodEntry* entry,
                            const SurrenderContext* surrender) {
  const auto* method = static_cast<const CipherMethod*>(entry->method);
  uint32_t size = 0;
  if (int low = method->contextSize(&size, keyValue, slot->param); low != kLowOk) return LowCodeToStatus(low);
  if (int status = ResizeContext(&slot->context, size); status != kOk) return status;
  // setRelease is called after resizing so it attaches to the block that init will use.
  if (method->setRelease != nullptr) method->setRelease(&slot->context);
  return LowCodeToStatus(method->init(slot->context.block, keyValue, slot->param, mode, surrender));
}

namespace {
// Digest and random methods are sized from the parameter alone and initialised on their context.
template <typename Method>
int InstantiateKeylessMethod(MethodSlot* slot, const MethodEntry* entry) {
  const auto* method = static_cast<const Method*>(entry->method);
  uint32_t size = 0;
  if (int low = method->contextSize(&size, slot->param); low != kLowOk) return LowCodeToStatus(low);
  if (int status = ResizeContext(&slot->context, size); status != kOk) return status;
  return LowCodeToStatus(method->init(slot->context.block));
}
}  // namespace

int InstantiateDigestMethod(MethodSlot* slot, const void* /*keyValue*/, int /*mode*/, const MethodEntry* entry,
                            const SurrenderContext* /*surrender*/) {
  return InstantiateKeylessMethod<DigestMethod>(slot, entry);
}

int InstantiateRandomMethod(MethodSlot* slot, const void* /*keyValue*/, int /*mode*/, const MethodEntry* entry,
                            const SurrenderContext* /*surrender*/) {
  return InstantiateKeylessMethod<RandomMethod>(slot, entry);
}

}  // namespace crypto
