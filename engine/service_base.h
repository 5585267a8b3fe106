#pragma once
// The owner of media objects: the player listener derives from it. Media objects report up
// through these operations; every one does nothing here.
//
// Threads: each report runs on the thread of the element event behind it (see CMediaNode).
#include <string>

class CPlayerSettings;

namespace engine {

class CMediaObject;

class CServiceBase {
 public:
  CServiceBase() = default;
  virtual ~CServiceBase() = default;
  CServiceBase(const CServiceBase&) = delete;
  CServiceBase& operator=(const CServiceBase&) = delete;

  // The player's settings, or null when none was handed over.
  virtual CPlayerSettings* GetSettings() { return nullptr; }

  virtual void OnMediaStarted(CMediaObject* /*media*/) {}
  // Never called by the engine's own media objects.
  virtual void OnMediaSpare(CMediaObject* /*media*/) {}
  virtual void OnMediaPlaying(CMediaObject* /*media*/) {}
  // wasPlaying 1: the media ran to its end.
  virtual void OnMediaStopped(CMediaObject* /*media*/, int /*wasPlaying*/) {}
  virtual void OnMediaSourceDrained(CMediaObject* /*media*/) {}
  virtual void OnError(CMediaObject* /*media*/, int /*code*/) {}
  virtual void OnStateChange(CMediaObject* /*media*/, int /*status*/, int /*value*/) {}
  virtual void OnStatusText(CMediaObject* /*media*/, const std::string& /*text*/) {}
};

}  // namespace engine
