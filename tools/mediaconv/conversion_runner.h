#pragma once
// Runs one conversion chain to a WAV file and waits until it has finished. The watcher is the
// chain's owner: it keeps the first error the chain reports and wakes the waiting thread when the
// output has drained.
#include <atomic>
#include <string>

#include "engine/service_base.h"
#include "media/conversion_chain.h"
#include "platform/event.h"
#include "platform/mutex.h"

namespace mediaconv {

class CConversionWatcher : public engine::CServiceBase {
 public:
  void OnMediaStopped(engine::CMediaObject*, int completed) override;
  void OnError(engine::CMediaObject*, int code) override;
  void OnStatusText(engine::CMediaObject*, const std::string& text, engine::StatusKind) override;
  // The first text the chain reported; empty when none.
  std::string FirstText();

  // Reports arrive on the decode thread.
  platform::Event stopped{true, false};
  std::atomic<int> firstError{0};
  std::atomic<bool> completed{false};

 private:
  platform::Mutex m_textLock;
  std::string m_firstText GUARDED_BY(m_textLock);
};

// Opens the chain on input, opens the output, plays until the output has drained and closes.
// 0, or the first engine error code that the chain returned or reported. A failed output file is
// left to the caller, which writes it aside (ConvertFile).
int RunConversion(media::CConversionChain& chain, CConversionWatcher& watcher, const std::string& input,
                  const std::string& output);

}  // namespace mediaconv
