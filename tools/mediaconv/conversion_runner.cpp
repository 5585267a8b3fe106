/*
 * Implements the watcher's callbacks and the blocking run that drives a chain to its end.
 * Callbacks can come from another thread, so the error and completion flags are atomics and the
 * first status text is kept under a lock; RunConversion reads them only after Close.
 */
#include "tools/mediaconv/conversion_runner.h"

#include "engine/engine_errors.h"
#include "platform/mutex.h"

namespace mediaconv {

void CConversionWatcher::OnMediaStopped(engine::CMediaObject*, int wasCompleted) {
  completed = wasCompleted != 0;
  stopped.Set();
}

void CConversionWatcher::OnError(engine::CMediaObject*, int code) {
  int none = 0;
  // The exchange succeeds only while the value is still 0, so a later error never replaces the
  // first one.
  firstError.compare_exchange_strong(none, code);
}

void CConversionWatcher::OnStatusText(engine::CMediaObject*, const std::string& text, engine::StatusKind) {
  platform::MutexLock lock(m_textLock);
  if (m_firstText.empty()) m_firstText = text;
}

std::string CConversionWatcher::FirstText() {
  platform::MutexLock lock(m_textLock);
  return m_firstText;
}

int RunConversion(media::CConversionChain& chain, CConversionWatcher& watcher, const std::string& input,
                  const std::string& output) {
  int result = chain.Open(input);
  if (result == engine::kEngineOk) result = chain.OpenOutput(output);
  if (result == engine::kEngineOk) result = chain.Play();
  // Without a limit: a conversion takes as long as the input is long.
  if (result == engine::kEngineOk) watcher.stopped.Wait(-1);
  // Close runs on every path, including a failed Open, before the watcher's values are read.
  chain.Close();
  if (result == engine::kEngineOk) result = watcher.firstError.load();
  if (result == engine::kEngineOk && !watcher.completed) result = engine::kErrMissing;
  return result;
}

}  // namespace mediaconv
