// Test program: heartbeat_probe TITLE. Finds the top-level window of another process titled TITLE
// (or "TITLE - ..."), then sends it WM_GETTEXTLENGTH every 20 ms, which that process's window
// thread answers, and prints "beat MS" with each round trip in milliseconds; "lost" when an answer
// does not come within 5 s. Runs until it is killed.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "framework/control_messages.h"
#include "platform/process_windows.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string title = argv[1];
  platform::OtherProcessWindow target;
  for (int attempt = 0; attempt < 200 && target.handle == 0; ++attempt) {
    for (const platform::OtherProcessWindow& window : platform::EnumOtherProcessWindows())
      if (window.title == title || window.title.rfind(title + " - ", 0) == 0) target = window;
    if (target.handle == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (target.handle == 0) return 1;
  for (;;) {
    const auto sent = std::chrono::steady_clock::now();
    const auto answer = platform::SendMessageToOtherProcess(target, target.handle, framework::WM_GETTEXTLENGTH, 0, 0, 5000);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    if (answer) {
      std::printf("beat %.1f\n", ms);
    } else {
      std::printf("lost\n");
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
