// netplay: plays a server track through the server-track player into a WAV file.
//   netplay [--set NAME=VALUE]... [--wait MS] [--alternate LOCATOR] [--start MS] [--stats] LOCATOR OUT.wav
// --set writes a "Settings" value into the profile first (digits as a number, else text); --wait
// replaces every 30-second wait for a server; --alternate is the HTTP locator of the rollover;
// --start seeks before playing. Prints "error CODE" per error, "message TEXT" per server text,
// "timeout", "rollover", "stats" and the ten statistics with --stats, and "finished" when the
// track played to its end. Exit status 0 after "finished", 1 on an error (but -53 and -54), a
// time-out or a track that stopped early, 64 for a bad command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/media_format.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "net/server_wait.h"
#include "platform/qt_message_pump.h"
#include "tools/netplay/netplay_driver.h"

namespace {

constexpr int kExitUsage = 64;

int Usage() {
  std::fputs("usage: netplay [--set NAME=VALUE]... [--wait MS] [--alternate LOCATOR] [--start MS] [--stats] LOCATOR OUT.wav\n",
             stderr);
  return kExitUsage;
}

bool ParseMs(const char* text, uint32_t* value) {
  if (!text || !*text || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text, &end, 10);
  if (errno || *end || parsed > 0xFFFFFFFFul) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool WriteSetting(CAppProfile& profile, const std::string& assignment) {
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  const std::string name = assignment.substr(0, equals);
  const std::string value = assignment.substr(equals + 1);
  if (AllDigits(value)) return profile.WriteProfileIntFlush(kSettingsSection, name.c_str(), std::atoi(value.c_str()), true);
  return profile.WriteProfileStringFlush(kSettingsSection, name.c_str(), value.c_str(), true);
}

}  // namespace

int main(int argc, char** argv) {
  NetplayOptions options;
  std::vector<std::string> settings;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--set" && hasValue) {
      settings.push_back(argv[++i]);
    } else if (argument == "--wait" && hasValue) {
      uint32_t ms = 0;
      if (!ParseMs(argv[++i], &ms)) return Usage();
      net::SetServerWaitMs(ms);
    } else if (argument == "--alternate" && hasValue) {
      options.alternate = argv[++i];
    } else if (argument == "--start" && hasValue) {
      if (!ParseMs(argv[++i], &options.startMs)) return Usage();
      options.seek = true;
    } else if (argument == "--stats") {
      options.stats = true;
    } else if (argument.rfind("--", 0) == 0) {
      return Usage();
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) return Usage();
  options.locator = positional[0];
  // The wave device of every output of this process writes the file.
  // Absolute, since loading the settings may change the working folder.
  setenv("TAVORO_AUDIO", ("wav:" + std::filesystem::absolute(positional[1]).string()).c_str(), 1);

  CAppProfile& profile = CAppProfile::Program();
  for (const std::string& assignment : settings)
    if (!WriteSetting(profile, assignment)) return Usage();
  CPlayerSettings playerSettings(profile, std::filesystem::absolute(argv[0]).parent_path().string());
  playerSettings.Load();
  // Streams take the sample rate that "Performance Tradeoff" gives them, as in the player.
  engine::CMediaFormat::UseSettings(&playerSettings);

  NetplayDriver driver(options, &playerSettings);
  driver.Begin();
  const int status = platform::RunMessageLoop();
  (void)status;
  const int exitStatus = driver.ExitStatus();
  engine::CMediaFormat::UseSettings(nullptr);
  return exitStatus;
}
