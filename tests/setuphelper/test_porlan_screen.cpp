// Porlan's data-rate dialog as a real window under Xvfb: the X server's own tools find it by its
// caption, read where it stands and whether it stays on top, capture it, and press its keys.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "platform/registry.h"
#include "porlan_run.h"

namespace {

using setuphelpertest::DesktopSandbox;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The first line a tool prints, or "" when it printed none within the bound.
std::string FirstLine(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
  testsupport::ChildProcess tool(program, arguments, environment);
  std::string line;
  if (!tool.ReadLine(line, 30000)) line.clear();
  tool.Kill();
  tool.Wait();
  return line;
}

std::map<std::string, int> Geometry(const std::string& window, const std::vector<std::string>& environment) {
  std::map<std::string, int> values;
  for (const std::string& line : testsupport::ProgramLines("xdotool", {"getwindowgeometry", "--shell", window}, environment)) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
  }
  return values;
}

TEST(PorlanScreen, TheDataRateDialogIsCentredOnTopAndAnswersItsKeys) {
  testsupport::ChildProcess server("Xvfb", {"-displayfd", "1", "-screen", "0", std::to_string(kScreenWidth) + "x" +
                                                std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp"});
  ASSERT_TRUE(server.Started()) << "Xvfb is installed by scripts/setup";
  std::string display;
  ASSERT_TRUE(server.ReadLine(display, 20000));
  const std::vector<std::string> x11{"DISPLAY=:" + display};

  struct Case {
    const char* key;
    const char* result;
    uint32_t stored;
  };
  for (const Case& c : {Case{"Escape", "12", 24}, Case{"Return", "1", 20}}) {
    SCOPED_TRACE(c.key);
    DesktopSandbox sandbox;
    std::vector<std::string> environment = sandbox.Environment();
    environment.insert(environment.end(), {"DISPLAY=:" + display, "QT_QPA_PLATFORM=xcb"});
    testsupport::ChildProcess porlan(platform::GetProgramFolder() + "porlan-call", {"PromptForDataRate"}, environment);

    const std::string window =
        FirstLine("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Choose Data Streaming Rate$"}, x11);
    ASSERT_FALSE(window.empty());
    auto geometry = Geometry(window, x11);
    EXPECT_NEAR(geometry["X"], (kScreenWidth - geometry["WIDTH"]) / 2, 1);
    EXPECT_NEAR(geometry["Y"], (kScreenHeight - geometry["HEIGHT"]) / 2, 1);
    EXPECT_NE(FirstLine("xprop", {"-id", window, "_NET_WM_STATE"}, x11).find("_NET_WM_STATE_ABOVE"), std::string::npos);

    // The capture shows the dialog's own face: light, with dark text in it.
    const std::string shot = sandbox.Root() + "dialog.png";
    testsupport::ChildProcess capture("import", {"-display", ":" + display, "-window", window, "png:" + shot}, x11);
    capture.Wait();
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), geometry["WIDTH"]);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 80;
    EXPECT_GT(dark, 200);
    EXPECT_GT(qGray(image.pixel(2, image.height() / 2)), 150);

    testsupport::ChildProcess press("xdotool", {"windowfocus", "--sync", window, "key", c.key}, x11);
    press.Wait();
    std::string result;
    ASSERT_TRUE(porlan.ReadLine(result, 30000));
    EXPECT_EQ(result, c.result);
    porlan.Wait();
    sandbox.Registry().Reload();
    auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryDword("Streaming Bandwidth"), c.stored);
  }
  server.Kill();
  server.Wait();
}

// The display warning on real displays of each depth, the depth as the X server gives it. On a
// palette screen, where the toolkit paints nothing, it is written on standard error instead.
TEST(PorlanScreen, TheDisplayWarningShowsOnADisplayBelowSixteenBits) {
  for (const auto& [depth, warned] : {std::pair{"15", true}, std::pair{"16", false}, std::pair{"24", false}, std::pair{"8", false}}) {
    SCOPED_TRACE(depth);
    testsupport::ChildProcess server("Xvfb", {"-displayfd", "1", "-screen", "0", std::string("640x480x") + depth, "-nolisten", "tcp"});
    ASSERT_TRUE(server.Started()) << "Xvfb is installed by scripts/setup";
    std::string display;
    ASSERT_TRUE(server.ReadLine(display, 20000));
    DesktopSandbox sandbox;
    const auto run = setuphelpertest::RunPorlan(sandbox, {"PromptLess16BitDisplay"}, {"box:0 1"},
                                                {"DISPLAY=:" + display, "QT_QPA_PLATFORM=xcb", "TAVORO_DISPLAY_DEPTH="});
    EXPECT_EQ(run.result, "1");
    EXPECT_EQ(run.asked, warned ? std::vector<std::string>{"box:0 1"} : std::vector<std::string>{});
    const bool written = std::find(run.lines.begin(), run.lines.end(),
                                   "Note: Your display is currently set to 8 bit color. For best results, change your display "
                                   "settings to 16 bit color or higher") != run.lines.end();
    EXPECT_EQ(written, std::string(depth) == "8");
  }
}

}  // namespace
