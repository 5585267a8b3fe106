// Test peer: registers the message named by its argument, prints "ready NUMBER" once it listens
// for broadcasts, then "got WPARAM LPARAM" for the first broadcast of that message, and ends.
#include <QCoreApplication>
#include <cstdio>

#include "platform/qt_message_pump.h"
#include "platform/registered_messages.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace {

class PeerWindow : public platform::WindowProcedure {
 public:
  explicit PeerWindow(platform::UINT message) : m_message(message) {}
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override {
    if (message == m_message) {
      std::printf("got %llu %lld\n", static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
      std::fflush(stdout);
      platform::PostQuitMessage(0);
    }
    return 0;
  }

 private:
  platform::UINT m_message;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QCoreApplication application(argc, argv);
  platform::UINT message = platform::RegisterWindowMessage(argv[1]);
  PeerWindow procedure(message);
  platform::HWND window = platform::CreateMessageWindow(&procedure, true);
  std::printf("ready %u\n", message);
  std::fflush(stdout);
  int code = platform::RunMessageLoop();
  platform::DestroyWindow(window);
  return code;
}
