#pragma once
// Cancellation of long operations: they call the callback at their checkpoints; a non-zero
// answer stops the operation with low code 1 (status 519). A null context never cancels.

namespace crypto {

struct SurrenderContext {
  int (*callback)(void* callerData);
  void* callerData;
};

// kLowOk, or kLowCancelled when the callback asks to stop.
int CheckSurrender(const SurrenderContext* surrender);

}  // namespace crypto
