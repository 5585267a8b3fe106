#pragma once
// The owner of a track's conversion chain: an error the chain reports while it converts ends the
// conversion phase with that code, so that the user-interface thread never waits for a chain
// that stopped without finishing; the chain's stop wakes that thread, so a finished conversion
// is seen at once rather than at the progress dialog's next tick.
//
// Threads: the reports arrive on the chain's threads; onError and onStopped must be safe there.
#include <functional>

#include "engine/service_base.h"

namespace cdrecord {

class CConversionWatcher : public engine::CServiceBase {
 public:
  CConversionWatcher(std::function<void(int)> onError, std::function<void()> onStopped)
      : m_onError(std::move(onError)), m_onStopped(std::move(onStopped)) {}

  void OnError(engine::CMediaObject*, int code) override {
    if (code != 0) m_onError(code);
  }
  void OnMediaStopped(engine::CMediaObject*, int) override { m_onStopped(); }

 private:
  const std::function<void(int)> m_onError;
  const std::function<void()> m_onStopped;
};

}  // namespace cdrecord
