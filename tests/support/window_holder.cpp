// Makes one top-level window for each title given, prints "ready", then runs its message loop:
// each message that reaches a window is printed as "message TITLE NUMBER" (NUMBER in hex), and
// WM_CLOSE also destroys that window. Ends when no window is left, or when killed.
// Usage: window_holder TITLE...
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace {

class TitledWindow final : public platform::WindowProcedure {
 public:
  explicit TitledWindow(std::string title) : m_title(std::move(title)) {}
  platform::LRESULT WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM, platform::LPARAM) override {
    if (message == platform::WM_CLOSE || message >= platform::kFirstRegisteredMessage) {
      std::printf("message %s %x\n", m_title.c_str(), message);
      std::fflush(stdout);
    }
    if (message == platform::WM_CLOSE) {
      platform::DestroyWindow(hwnd);
      if (platform::TopLevelWindows().empty()) platform::PostQuitMessage(0);
    }
    return 0;
  }

 private:
  std::string m_title;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_holder TITLE...\n");
    return 2;
  }
  std::vector<std::unique_ptr<TitledWindow>> procedures;
  for (int i = 1; i < argc; ++i) {
    procedures.push_back(std::make_unique<TitledWindow>(argv[i]));
    const platform::HWND hwnd = platform::CreateMessageWindow(procedures.back().get(), true);
    if (!hwnd) return 1;
    platform::SetWindowTitle(hwnd, argv[i]);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  platform::MSG message;
  while (platform::GetMessage(message, nullptr)) platform::DispatchMessage(message);
  return 0;
}
