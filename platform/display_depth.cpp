/*
 * Keeps a process-wide depth under a mutex and, while none is set, parses the environment variable
 * again on each query, so a set depth wins and clearing it brings the environment's back.
 */
#include "platform/display_depth.h"

#include <cstdlib>
#include <string>

#include "platform/mutex.h"

namespace platform {

namespace {

Mutex g_mutex;
std::optional<DisplayDepth> g_override GUARDED_BY(g_mutex);

std::optional<int> SmallNumber(const std::string& text) {
  // At most two digits, then 1..64: "0", "65" and "+8" are refused, and stoi never sees text it
  // cannot read.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int value = std::stoi(text);
  if (value < 1 || value > 64) return std::nullopt;
  return value;
}

}  // namespace

std::optional<DisplayDepth> ParseDisplayDepth(const char* text) {
  if (!text) return std::nullopt;
  const std::string value = text;
  const size_t colon = value.find(':');
  if (colon == std::string::npos) {
    auto bits = SmallNumber(value);
    if (!bits) return std::nullopt;
    return DisplayDepth{1, *bits};
  }
  // "4:8" gives 4 planes of 8 bits; ":8" or "1:2:3" fails, since one side is then not a plain
  // number.
  auto planes = SmallNumber(value.substr(0, colon));
  auto bits = SmallNumber(value.substr(colon + 1));
  if (!planes || !bits) return std::nullopt;
  return DisplayDepth{*planes, *bits};
}

std::optional<DisplayDepth> DisplayDepthOverride() {
  {
    MutexLock guard(g_mutex);
    if (g_override) return g_override;
  }
  return ParseDisplayDepth(std::getenv("TAVORO_DISPLAY_DEPTH"));
}

void SetDisplayDepthOverride(std::optional<DisplayDepth> depth) {
  MutexLock guard(g_mutex);
  g_override = depth;
}

}  // namespace platform
