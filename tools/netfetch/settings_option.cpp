/*
 * Applies one NAME=VALUE assignment to the settings record. The two text settings go straight to
 * their setters. Integer settings are looked up in a static table of setters and applied once the
 * value parses as an int. Each failure returns false and writes a reason.
 */
#include "tools/netfetch/settings_option.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>

#include "foundation/player_settings.h"

namespace {

bool ParseInt(const std::string& text, int* value) {
  // Without this check an empty value would pass as 0, since strtol then leaves end on the
  // terminating null.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The range test matters where long is wider than int; a trailing non-digit or overflow also
  // fails.
  if (errno || *end || parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

bool ApplySettingOption(const std::string& assignment, CPlayerSettings& settings, std::string* reason) {
  // Only the first '=' splits, so "Proxy Name=a=b" sets the name "Proxy Name" to "a=b"; names must
  // match exactly, spaces and case included.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    *reason = "expected NAME=VALUE: " + assignment;
    return false;
  }
  const std::string name = assignment.substr(0, equals);
  const std::string value = assignment.substr(equals + 1);
  using IntSetter = std::function<void(CPlayerSettings&, int)>;
  // The table is built once, on the first call.
  static const std::map<std::string, IntSetter> numbers = {
      {"Streaming Bandwidth", [](CPlayerSettings& s, int v) { s.SetStreamingBandwidth(v); }},
      {"Protocol", [](CPlayerSettings& s, int v) { s.SetProtocol(v); }},
      {"UDP Port", [](CPlayerSettings& s, int v) { s.SetUdpPort(v); }},
      {"Use Proxy", [](CPlayerSettings& s, int v) { s.SetUseProxy(v); }},
      {"Proxy Port", [](CPlayerSettings& s, int v) { s.SetProxyPort(v); }},
      {"Buffer MS", [](CPlayerSettings& s, int v) { s.SetBufferMs(v); }},
  };
  // When the setter refuses, the comma expression stores the reason and yields false.
  if (name == "Proxy Name") return settings.SetProxyName(value.c_str()) || (*reason = "bad proxy name", false);
  if (name == "Download Path") return settings.SetDownloadPath(value.c_str()) || (*reason = "bad path", false);
  const auto setter = numbers.find(name);
  if (setter == numbers.end()) {
    *reason = "unknown setting: " + name;
    return false;
  }
  int number = 0;
  if (!ParseInt(value, &number)) {
    *reason = "not a number: " + value;
    return false;
  }
  setter->second(settings, number);
  return true;
}
