// winsend [--wait S] TITLE[/ID...] MESSAGE [WPARAM [LPARAM]]
//
// Finds the top-level window of another process whose title is TITLE or begins with
// "TITLE - ", descends through its dialog controls by id (a property sheet looks in its active
// page first), sends MESSAGE there and prints the answer: the text for messages that return
// text, else the number. Waits up to S seconds (default 5) for the window and its controls to
// appear; exit status 1 when they do not, 2 for a bad command line or a refused message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/control_messages.h"
#include "platform/process_windows.h"
#include "tools/winsend/message_names.h"

namespace {

constexpr int64_t kAnswerBoundMs = 10000;
constexpr auto kRetryPause = std::chrono::milliseconds(100);

int Usage() {
  std::fprintf(stderr, "usage: winsend [--wait S] TITLE[/ID...] MESSAGE [WPARAM [LPARAM]]\n");
  return 2;
}

std::optional<long long> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (*end != '\0') return std::nullopt;
  return value;
}

bool TitleMatches(const std::string& title, const std::string& wanted) {
  return title == wanted || title.rfind(wanted + " - ", 0) == 0;
}

// The window at the end of the path: the top-level window, then each control id in turn.
std::optional<std::pair<platform::OtherProcessWindow, uint64_t>> Find(const std::string& title, const std::vector<unsigned>& ids) {
  for (const platform::OtherProcessWindow& window : platform::EnumOtherProcessWindows()) {
    if (!TitleMatches(window.title, title)) continue;
    uint64_t handle = window.handle;
    bool found = true;
    for (unsigned id : ids) {
      auto answer = platform::SendMessageToOtherProcess(window, handle, framework::WM_FINDDLGITEM, id, 0, kAnswerBoundMs);
      if (!answer || answer->result == 0) {
        found = false;
        break;
      }
      handle = static_cast<uint64_t>(answer->result);
    }
    if (found) return std::make_pair(window, handle);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  double waitSeconds = 5;
  if (args.size() >= 2 && args[0] == "--wait") {
    char* end = nullptr;
    waitSeconds = std::strtod(args[1].c_str(), &end);
    if (*end != '\0' || waitSeconds < 0) return Usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2 || args.size() > 4) return Usage();

  // TITLE/ID/ID: the title runs to the first "/" followed only by numbers.
  std::string title = args[0];
  std::vector<unsigned> ids;
  for (size_t slash = title.rfind('/'); slash != std::string::npos; slash = title.rfind('/')) {
    const auto id = Number(title.substr(slash + 1));
    if (!id || *id < 0 || *id > 0xFFFF) break;
    ids.insert(ids.begin(), static_cast<unsigned>(*id));
    title.erase(slash);
  }
  const auto message = winsend::MessageByName(args[1]);
  const auto wParam = args.size() > 2 ? Number(args[2]) : std::optional<long long>(0);
  const auto lParam = args.size() > 3 ? Number(args[3]) : std::optional<long long>(0);
  if (!message || !wParam || !lParam) return Usage();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  std::optional<std::pair<platform::OtherProcessWindow, uint64_t>> target;
  while (!(target = Find(title, ids))) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "winsend: no window \"%s\" within %g s\n", args[0].c_str(), waitSeconds);
      return 1;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  const auto answer = platform::SendMessageToOtherProcess(target->first, target->second, *message, static_cast<platform::WPARAM>(*wParam),
                                                          static_cast<platform::LPARAM>(*lParam), kAnswerBoundMs);
  if (!answer) {
    std::fprintf(stderr, "winsend: the window refused %s or did not answer\n", args[1].c_str());
    return 2;
  }
  if (winsend::ReturnsText(*message)) std::printf("%s\n", answer->text.c_str());
  else std::printf("%lld\n", static_cast<long long>(answer->result));
  return 0;
}
