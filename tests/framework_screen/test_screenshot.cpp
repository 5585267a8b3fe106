#include <QImage>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "screen_pattern.h"
#include "support/registry_sandbox.h"

extern char** environ;

namespace {

// A program started with its standard output on a pipe; killed and waited for at the end.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& words, const std::vector<std::string>& extraEnvironment) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (auto& word : copy) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The extra entries replace the inherited ones of their names (the tests run offscreen).
    std::vector<std::string> environment = extraEnvironment;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& extra : extraEnvironment) replaced |= extra.rfind(name, 0) == 0;
      if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_out = fds[0];
  }
  ~Spawned() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status;
      waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0) close(m_out);
  }
  bool Started() const { return m_pid > 0; }
  bool ReadLine(std::string& line, int timeoutMs) {
    for (;;) {
      size_t newline = m_pending.find('\n');
      if (newline != std::string::npos) {
        line = m_pending.substr(0, newline);
        m_pending.erase(0, newline + 1);
        return true;
      }
      pollfd ready{m_out, POLLIN, 0};
      if (poll(&ready, 1, timeoutMs) <= 0) return false;
      char buffer[512];
      ssize_t got = read(m_out, buffer, sizeof buffer);
      if (got <= 0) return false;
      m_pending.append(buffer, static_cast<size_t>(got));
    }
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_pending;
};

}  // namespace

TEST(Screen, AFramesViewDrawingAKnownPatternMatchesItsScreenshotPixelForPixel) {
  // Xvfb picks a free display and writes its number when it is ready for clients.
  Spawned server({"Xvfb", "-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"}, {});
  ASSERT_TRUE(server.Started()) << "Xvfb is installed by scripts/setup";
  std::string display;
  ASSERT_TRUE(server.ReadLine(display, 20000));
  display = ":" + display;

  testsupport::TempFolder folder;
  Spawned window({platform::GetProgramFolder() + "pattern_window"},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  std::string ready;
  ASSERT_TRUE(window.ReadLine(ready, 20000));
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(ready.c_str(), "ready %d %d %d %d", &x, &y, &width, &height), 4) << ready;
  EXPECT_EQ(width, screenpattern::kWidth);
  EXPECT_EQ(height, screenpattern::kHeight);

  std::string shot = folder.Path() + "screen.png";
  std::string command = "import -display " + display + " -window root png:" + shot;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  QImage screen(QString::fromStdString(shot));
  ASSERT_FALSE(screen.isNull());
  screen = screen.convertToFormat(QImage::Format_RGB32);
  int mismatches = 0;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      QRgb pixel = screen.pixel(x + px, y + py);
      framework::COLORREF seen = framework::RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
      if (seen != screenpattern::ExpectedPixel(px, py) && mismatches++ < 5)
        ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << seen << " not " << screenpattern::ExpectedPixel(px, py);
    }
  EXPECT_EQ(mismatches, 0);
}
