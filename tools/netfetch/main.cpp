// netfetch [--set NAME=VALUE]... [--wait MS] [--entry N] LOCATOR FOLDER
// Downloads a server track into a track file with the player's own download code.
//   --set NAME=VALUE   a "Settings" value for this run ("Use Proxy=2", "Proxy Name=host", ...)
//   --wait MS          the longest silence of the server (default 30000)
//   --entry N          for a stream locator: the song file to download (from 0)
// Prints "error CODE" for each error, then "finished PATH" (exit 0), "partial PATH" (exit 3: the
// file is on disk and registered under "Resumable Files", a later run continues it) or nothing
// more (exit 1). PATH is absolute. Usage errors exit with 64.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/player_settings.h"
#include "foundation/url_scheme.h"
#include "net/server_wait.h"
#include "platform/qt_message_pump.h"
#include "tools/netfetch/fetch_run.h"
#include "tools/netfetch/settings_option.h"

namespace {

constexpr int kExitUsage = 64;

int Usage(const std::string& reason = {}) {
  if (!reason.empty()) std::fprintf(stderr, "netfetch: %s\n", reason.c_str());
  std::fputs("usage: netfetch [--set NAME=VALUE]... [--wait MS] [--entry N] LOCATOR FOLDER\n", stderr);
  return kExitUsage;
}

bool ParseCount(const char* text, long limit, long* value) {
  if (!text || !*text || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (errno || *end || parsed > limit) return false;
  *value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CPlayerSettings settings;
  // A download needs no audio: a stream's song file comes over the TCP connection unless --set
  // asks for UDP delivery.
  settings.SetProtocol(2);
  FetchOptions options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--set" || argument == "--wait" || argument == "--entry") {
      if (i + 1 >= argc) return Usage("missing value of " + argument);
      const char* value = argv[++i];
      long number = 0;
      std::string reason;
      if (argument == "--set") {
        if (!ApplySettingOption(value, settings, &reason)) return Usage(reason);
      } else if (argument == "--wait") {
        if (!ParseCount(value, INT_MAX, &number) || number == 0) return Usage("bad wait");
        options.waitMs = static_cast<uint32_t>(number);
      } else {
        if (!ParseCount(value, INT_MAX, &number)) return Usage("bad entry");
        options.entry = static_cast<int>(number);
      }
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) return Usage();
  options.locator = positional[0];
  options.folder = positional[1];
  const int scheme = foundation::GetUrlScheme(options.locator);
  if (scheme == foundation::kSchemeNone) return Usage("not a locator: " + options.locator);
  if (foundation::IsDownloadScheme(scheme)) {
    options.entry = -1;
  } else if (options.entry < 0) {
    return Usage("a stream locator needs --entry N");
  }
  net::SetServerWaitMs(options.waitMs);

  CFetchRun run(options, settings, stdout);
  if (!run.Start()) return 1;
  platform::RunMessageLoop();
  return run.ExitStatus();
}
