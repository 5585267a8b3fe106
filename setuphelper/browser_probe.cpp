/*
 * Names the default browser from the registry's .htm class or, failing that, from the desktop
 * entry of the default http handler. It then checks or ends that browser through a DDE
 * conversation, or by this user's processes with that name. CheckBrowserRunning chains
 * DefaultBrowserName into IsBrowserRunning. Every DDE call goes through DdeServiceName and passes
 * a 3000 ms bound.
 */
#include "setuphelper/browser_probe.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/dde.h"
#include "platform/registry.h"
#include "platform/user_processes.h"
#include "setuphelper/desktop_entry.h"
#include "setuphelper/player_command.h"

namespace setuphelper {

namespace {

constexpr const char* kHtmlClassKey = "SOFTWARE\\Classes\\.htm";
constexpr const char* kOpenUrlTopic = "WWW_OpenURL";
constexpr const char* kExitTopic = "WWW_Exit";
constexpr int64_t kDdeBoundMs = 3000;
// Values are read into buffers of this size, the terminating zero included.
constexpr size_t kValueBuffer = 260;

// Gives nothing when the key is missing, has no default value, or the value would not fit
// kValueBuffer with its zero: 259 characters pass, 260 do not.
std::optional<std::string> ReadDefault(const std::string& path) {
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, path);
  if (!key) return std::nullopt;
  auto value = key->QueryString("");
  if (!value || value->size() >= kValueBuffer) return std::nullopt;
  return value;
}

// Only '/' counts as a separator, and a path ending in '/' gives an empty name, which
// DefaultBrowserName rejects.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Example: "C:\Program Files\Netscape\NETSCAPE.EXE" -h gives NETSCAPE, and "netscape.exe" -h gives
// netscape from the last quote. A mixed spelling such as ".Exe" gives nothing.
std::optional<std::string> BrowserNameFromCommand(std::string_view command) {
  size_t end = command.find(".EXE");
  if (end == std::string_view::npos) end = command.find(".exe");
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view head = command.substr(0, end);
  size_t start = head.find_last_of("\\/");
  if (start == std::string_view::npos) start = head.find_last_of('"');
  return std::string(start == std::string_view::npos ? head : head.substr(start + 1));
}

std::string DdeServiceName(const std::string& browserName) {
  if (EqualsIgnoringCase(browserName, "NETSCAPE")) return "NETSCAPE";
  if (EqualsIgnoringCase(browserName, "IEXPLORE")) return "IExplore";
  return browserName;
}

std::optional<std::string> DefaultBrowserName() {
  // The key's existence alone picks the registry path: once it opens, a later failure returns
  // nothing rather than falling back to the desktop default.
  if (platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kHtmlClassKey)) {
    const auto htmlClass = ReadDefault(kHtmlClassKey);
    if (!htmlClass) return std::nullopt;
    const auto command = ReadDefault(std::string("SOFTWARE\\Classes\\") + *htmlClass + "\\shell\\open\\command");
    if (!command) return std::nullopt;
    return BrowserNameFromCommand(*command);
  }
  const auto id = DesktopDefaultFor("x-scheme-handler/http");
  if (!id) return std::nullopt;
  const auto path = FindDesktopEntry(*id);
  if (!path) return std::nullopt;
  const auto text = DesktopFileText(*path);
  if (!text) return std::nullopt;
  const auto exec = EntryExec(*text);
  if (!exec) return std::nullopt;
  const auto program = ExecProgram(*exec);
  if (!program || FileName(*program).empty()) return std::nullopt;
  return FileName(*program);
}

bool IsBrowserRunning(const std::string& browserName) {
  // DDE is tried first; the process search by name runs only when no server answers within the
  // bound.
  if (platform::DdeConversation::Connect(DdeServiceName(browserName), kOpenUrlTopic, kDdeBoundMs)) return true;
  return !platform::FindUserProcessesNamed(browserName).empty();
}

int CheckBrowserRunning() {
  const auto name = DefaultBrowserName();
  // An unnameable browser also reports 1, so 1 alone does not prove that a browser runs.
  if (!name) return 1;
  return IsBrowserRunning(*name) ? 1 : 0;
}

void AskBrowserToQuit(const std::string& browserName) {
  if (auto conversation = platform::DdeConversation::Connect(DdeServiceName(browserName), kExitTopic, kDdeBoundMs)) {
    // The item names no window (0xFFFFFFFF: all of them); whether the browser obeys is its own affair.
    char item[64];
    std::snprintf(item, sizeof item, "%s,,0xFFFFFFFF,0,,,", "");
    conversation->Poke(item, platform::CF_TEXT, {}, kDdeBoundMs);
    return;
  }
  // Without a DDE answer, each process of this user with that name is asked to end; when none is
  // found, nothing is done.
  for (pid_t process : platform::FindUserProcessesNamed(browserName)) platform::AskProcessToEnd(process);
}

}  // namespace setuphelper
