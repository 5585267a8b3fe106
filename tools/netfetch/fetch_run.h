#pragma once
// One netfetch run: a server-track player opened on the locator, owned by a small service that
// answers the resume hooks from the profile and writes what happens to the output:
//   "error CODE" for each error, then "finished PATH" (exit 0), "partial PATH" (3: the file is
//   on disk and registered for a later run) or nothing more (1). PATH is absolute, as the
//   resume list keeps it.
// A download locator runs a download session into the partial file registered for it, else into
// FOLDER/NAME (NAME the locator's media name, with ".vqt" unless it ends so); a stream locator
// downloads its song file `entry` into that name, and a song file that cannot be finished is
// deleted.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/service_base.h"
#include "foundation/player_settings.h"

class CServerTrackPlayer;
namespace net {
class CNetMessageWindow;
}

struct FetchOptions {
  std::string locator;
  std::string folder;
  int entry = -1;          // a stream's song file; -1 for a download locator
  uint32_t waitMs = 30000; // the longest silence of the server
};

class CFetchRun : public engine::CServiceBase {
 public:
  CFetchRun(FetchOptions options, CPlayerSettings& settings, std::FILE* out);
  ~CFetchRun() override;

  // Opens the locator; false (with the exit status set) when nothing more will happen.
  bool Start();
  int ExitStatus() const { return m_status; }
  // The target file for a locator: FOLDER/NAME; empty when the locator names no media.
  static std::string TargetName(const std::string& locator, const std::string& folder);

  CPlayerSettings* GetSettings() override { return &m_settings; }
  int RegisterResumeFile(const std::string& path) override;
  int FindResumeFile(char* buffer, size_t length, const std::string& locator) override;
  int UpdateResumeList(const std::string& path, int finished) override;
  void OnMediaStarted(engine::CMediaObject* media) override;
  void OnError(engine::CMediaObject* media, int code) override;

 private:
  void OnTick();
  // The end after an error: "partial PATH" (3) when a file of its own is at the registered path,
  // else nothing (1).
  void FinishFailed();
  void Finish(int status, const char* word);

  FetchOptions m_options;
  CPlayerSettings& m_settings;
  std::FILE* m_out;
  std::unique_ptr<CServerTrackPlayer> m_player;
  std::unique_ptr<net::CNetMessageWindow> m_window;
  std::string m_path;
  bool m_downloading = false;
  bool m_madeFile = false;  // the download's start found no file at the path
  bool m_failed = false;
  bool m_done = false;
  uint32_t m_startedAt = 0;   // ms clock when the open began
  uint32_t m_lastBytes = 0;
  uint32_t m_lastChangeAt = 0;
  int m_status = 1;
};
