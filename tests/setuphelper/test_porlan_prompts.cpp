// The data-rate dialog and the display warning through porlan-call, answered by script: the
// rate reaches the player's settings, the warning shows only on a display below 16 bits.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "porlan_run.h"

namespace {

using setuphelpertest::DesktopSandbox;
using setuphelpertest::RunPorlan;

std::optional<uint32_t> StoredBandwidth(const DesktopSandbox& sandbox) {
  sandbox.Registry().Reload();
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
  return key ? key->QueryDword("Streaming Bandwidth") : std::nullopt;
}

TEST(PromptForDataRate, StoresTheChosenRateAsTheStreamingBandwidth) {
  struct Case {
    const char* answer;  // the controls pressed in dialog 101
    const char* result;
    uint32_t stored;
  };
  const Case cases[] = {
      {"1", "1", 20},          // Next with the preset radio
      {"2", "12", 24},         // Back before any Next
      {"1005 1", "1", 1534},   // T1 or greater
      {"1000 1", "1", 14},     {"1002 1", "1", 40}, {"1003 1", "1", 56}, {"1004 1", "1", 112},
      {"1004 2", "12", 24},    // a radio chosen, then Back: nothing was taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    DesktopSandbox sandbox;
    const auto run = RunPorlan(sandbox, {"PromptForDataRate"}, {std::string("dlg:101 ") + c.answer});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.result, c.result);
    ASSERT_EQ(run.asked.size(), 1u);
    EXPECT_EQ(StoredBandwidth(sandbox), c.stored);
  }
}

TEST(PromptForDataRate, WithoutADisplayTheDialogFailsAndTheRateIsStoredAsItStands) {
  DesktopSandbox sandbox;
  const std::vector<std::string> noDisplay{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "TAVORO_TEST_ANSWERS="};
  const auto run = RunPorlan(sandbox, {"PromptForDataRate"}, {}, noDisplay);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.result, "255");
  EXPECT_EQ(StoredBandwidth(sandbox), 24u);
}

TEST(PromptLess16BitDisplay, WarnsOnlyBelowSixteenBits) {
  const std::pair<const char*, bool> cases[] = {{"8", true}, {"4:1", true}, {"15", true}, {"16", false}, {"24", false}, {"32", false}};
  for (const auto& [depth, warned] : cases) {
    SCOPED_TRACE(depth);
    DesktopSandbox sandbox;
    const auto run = RunPorlan(sandbox, {"PromptLess16BitDisplay"}, {"box:0 1"}, {std::string("TAVORO_DISPLAY_DEPTH=") + depth});
    EXPECT_EQ(run.result, "1");
    EXPECT_EQ(run.asked, warned ? std::vector<std::string>{"box:0 1"} : std::vector<std::string>{});
  }
}

}  // namespace
