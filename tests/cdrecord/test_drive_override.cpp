// The disc tree tells other programs that it takes the CD-ROM drives and lets them go: the
// registered message "WM_DCD_OVERRIDE_OPTION" reaches a top-level window once per drive, wParam
// 0x200000 plus the drive's letter, lParam 2 from Init and 3 from the destructor.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "cdrecord/disc_tree.h"
#include "cdrecord/drive_override_broadcast.h"
#include "framework/control_host.h"
#include "platform/qt_message_pump.h"
#include "platform/registered_messages.h"
#include "support/registry_sandbox.h"

namespace {

// A top-level window that keeps every drive-override message it gets.
class OverrideListener final : public framework::CWnd {
 public:
  OverrideListener() : m_message(platform::RegisterWindowMessage("WM_DCD_OVERRIDE_OPTION")) {
    Create("override listener", 0, framework::CRect{0, 0, 20, 20}, nullptr, 0);
  }
  framework::LRESULT WindowProc(platform::HWND hwnd, framework::UINT message, framework::WPARAM wParam, framework::LPARAM lParam) override {
    if (message == m_message) got.emplace_back(wParam, lParam);
    return framework::CWnd::WindowProc(hwnd, message, wParam, lParam);
  }
  std::vector<std::pair<framework::WPARAM, framework::LPARAM>> got;

 private:
  framework::UINT m_message;
};

TEST(DriveOverrideTest, InitAndTheEndTellEveryTopLevelWindowOncePerCdRomDrive) {
  testsupport::RegistrySandbox registry;
  cdrecord::SetCdRomLetterSource([] { return std::vector<char>{'D', 'F'}; });
  OverrideListener listener;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  ASSERT_TRUE(tree.Create("", framework::WS_CHILD, framework::CRect{0, 0, 200, 100}, &host, 1203));
  auto discs = std::make_unique<cdrecord::CDiscTree>(nullptr, &tree, nullptr);
  // The demo recorder: the drives are announced all the same.
  ASSERT_TRUE(discs->Init(true));
  platform::PumpWaitingMessages();
  using Got = std::vector<std::pair<framework::WPARAM, framework::LPARAM>>;
  EXPECT_EQ(listener.got, (Got{{0x200000 + 'D', 2}, {0x200000 + 'F', 2}}));
  discs.reset();
  platform::PumpWaitingMessages();
  EXPECT_EQ(listener.got, (Got{{0x200000 + 'D', 2}, {0x200000 + 'F', 2}, {0x200000 + 'D', 3}, {0x200000 + 'F', 3}}));
  // Without CD-ROM drives nothing is sent.
  cdrecord::SetCdRomLetterSource([] { return std::vector<char>{}; });
  listener.got.clear();
  cdrecord::CDiscTree({}, &tree, nullptr).Init(true);
  platform::PumpWaitingMessages();
  EXPECT_TRUE(listener.got.empty());
  cdrecord::SetCdRomLetterSource(nullptr);
}

}  // namespace
