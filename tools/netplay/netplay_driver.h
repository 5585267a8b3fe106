#pragma once
// Drives one server track as the player engine does: open, play, the 100 ms clock with the wait
// for a server, the one rollover to the HTTP locator on -38 or a time-out, and the reports of the
// media object taken on the loop after they were made (never inside them). Prints one line per
// event on standard output and ends the message loop with the program's exit status.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/service_base.h"

class CPlayerSettings;
class CServerTrackPlayer;
namespace net {
class CNetMessageWindow;
}

struct NetplayOptions {
  std::string locator;
  std::string alternate;  // the HTTP locator of the rollover; empty: none
  uint32_t startMs = 0;
  bool seek = false;
  bool stats = false;
};

class NetplayDriver : public engine::CServiceBase {
 public:
  NetplayDriver(NetplayOptions options, CPlayerSettings* settings);
  ~NetplayDriver() override;

  // Opens and plays; the rest happens on the message loop. False when the run already ended.
  void Begin();
  int ExitStatus() const { return m_exitStatus; }

  CPlayerSettings* GetSettings() override { return m_settings; }
  void OnMediaStopped(engine::CMediaObject* media, int wasPlaying) override;
  void OnError(engine::CMediaObject* media, int code) override;
  void OnServerMessage(engine::CMediaObject* media, const std::string& text) override;

 private:
  struct Report;
  void Post(int kind, int value, const std::string& text = {});
  void OnPosted(unsigned id);
  void OnTick();
  void HandleError(int code);
  // Opens the alternate locator once; false when there is none or it was tried.
  bool Rollover();
  void OpenAndPlay(const std::string& locator);
  void End(int status);
  void PrintStats();

  NetplayOptions m_options;
  CPlayerSettings* m_settings;
  std::unique_ptr<CServerTrackPlayer> m_player;
  std::unique_ptr<net::CNetMessageWindow> m_window;
  uint32_t m_waitDeadline = 0;
  bool m_rolledOver = false;
  bool m_ended = false;
  int m_exitStatus = 1;
};
