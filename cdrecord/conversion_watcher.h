#pragma once
// The owner of a track's conversion chain: an error the chain reports while it converts ends the
// conversion phase with that code, so that the user-interface thread never waits for a chain
// that stopped without finishing.
//
// Threads: the reports arrive on the chain's threads; onError must be safe there.
#include <functional>

#include "engine/service_base.h"

namespace cdrecord {

class CConversionWatcher : public engine::CServiceBase {
 public:
  explicit CConversionWatcher(std::function<void(int)> onError) : m_onError(std::move(onError)) {}

  void OnError(engine::CMediaObject*, int code) override {
    if (code != 0) m_onError(code);
  }

 private:
  const std::function<void(int)> m_onError;
};

}  // namespace cdrecord
