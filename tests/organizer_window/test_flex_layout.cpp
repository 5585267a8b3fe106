/*
 * Tests of the flexible property sheet and page. Each test builds a SplitPage inside a
 * CNSFlexPropertySheet from the framework test resources, sends WM_SIZE to the sheet and then to
 * the page, and compares control rectangles in parent client coordinates with those taken at
 * creation. The sheet's layout moves the OK button and stretches the tab control and page by the
 * client growth. The page's layout then moves each registered control by its constraint's fraction
 * of that growth. The tests also cover the minimum size, re-creation with the same objects,
 * minimised sizes, a control made after the page, the QueryApply veto, and a worker posting while
 * sheets are destroyed.
 */
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "framework/control.h"
#include "framework/message_box.h"
#include "framework/framework_test_ids.h"
#include "framework/framework_test_resources.h"
#include "organizer/window/flex_property_page.h"
#include "organizer/window/flex_property_sheet.h"
#include "platform/event.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/app_resource_module_scope.h"

using namespace framework;

namespace {

// The two fractions say how far the left and right edges follow the page's horizontal growth. With
// a growth of 100, kLeftHalf moves the right edge 50 and the left edge not at all. kRightHalf
// moves the right text's left edge 50 and its right edge 100.
const CNSFlexHorizontalConstraint kLeftHalf(0.0f, 0.5f);
const CNSFlexHorizontalConstraint kRightHalf(0.5f, 1.0f);

// The second test page: its two texts share the page's width, the bar stretches, and a
// control that the template does not have is registered too.
class SplitPage : public CNSFlexPropertyPage {
 public:
  SplitPage() : CNSFlexPropertyPage(IDD_TEST_PAGE_TWO) {
    AddControl(IDC_BAR, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddControl(IDC_HALF_LEFT, kLeftHalf, NSFlexExpandDown);
    AddControl(IDC_HALF_RIGHT, kRightHalf, NSFlexExpandDown);
  }
};

class FlexTest : public ::testing::Test {
 protected:
  // The sheet is made with DS_MODALFRAME and no sizable frame; the first test checks that creation
  // swaps these. m_client is the client size at creation, and every later WM_SIZE in the fixture's
  // tests is relative to it.
  void SetUp() override {
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE));
    sheet.GetClientRect(m_client);
  }
  void TearDown() override {
    sheet.DestroyWindow();
  }
  // The control's rectangle in its parent's client coordinates.
  static CRect Place(CWnd* window) {
    // GetWindowRect gives screen coordinates; only the top-left corner is converted, so width and
    // height stay as measured.
    CRect r;
    window->GetWindowRect(r);
    CPoint topLeft{r.left, r.top};
    window->GetParent()->ScreenToClient(topLeft);
    return CRect{topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
  }
  // Resizes the Qt widget directly rather than sending WM_SIZE, so the sheet's own minimum-size
  // enforcement is what gets exercised.
  void ResizeClient(int width, int height) { sheet.Widget()->resize(width, height); }

  // Members are built in declaration order, so the test resource module is set before page and
  // sheet load their templates, and it is restored only after both are destroyed.
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
  SplitPage page;
  CNSFlexPropertySheet sheet{"Flexible"};
  CRect m_client;
};

TEST_F(FlexTest, TheFrameBecomesSizableAndCannotShrinkBelowItsFirstSize) {
  EXPECT_TRUE(sheet.GetStyle() & WS_THICKFRAME);
  EXPECT_FALSE(sheet.GetStyle() & DS_MODALFRAME);
  EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_EQ(sheet.MinimumWidth(), m_client.Width());
  // A shrink of 50 by 30 is refused: the client keeps its first size, and WM_GETMINMAXINFO reports
  // that same size as the minimum track size.
  ResizeClient(m_client.Width() - 50, m_client.Height() - 30);
  CRect now;
  sheet.GetClientRect(now);
  EXPECT_EQ(now.Width(), m_client.Width());
  EXPECT_EQ(now.Height(), m_client.Height());
  MINMAXINFO info;
  sheet.SendMessage(platform::WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize, (CPoint{m_client.Width(), m_client.Height()}));
}

TEST_F(FlexTest, ControlsFollowTheGrowthByTheirFactorsTruncatedAndNeverShrink) {
  CWnd* ok = sheet.GetDlgItem(IDOK);
  CWnd* tabs = sheet.GetTabControl();
  CWnd* left = page.GetDlgItem(IDC_HALF_LEFT);
  CWnd* right = page.GetDlgItem(IDC_HALF_RIGHT);
  const CRect ok0 = Place(ok), tabs0 = Place(tabs), page0 = Place(&page), left0 = Place(left), right0 = Place(right);
  struct Case {
    const char* name;
    int sheetMessageDx, dy;  // growth of the client area
    int moved;               // the OK button's and the page's growth
    int halfLeft, halfRightLeft;
  };
  // Each case is relative to the first client size, not to the previous case, so "back to the
  // start" returns to it. For "grow by 101" the halves move 101 × 0.5 = 50.5, truncated to 50; for
  // "grow by 1", 0.5 truncates to 0.
  for (const Case& c : {Case{"grow by 100", 100, 40, 100, 50, 50}, Case{"grow by 101", 101, 0, 101, 50, 50},
                        Case{"grow by 1", 1, 1, 1, 0, 0}, Case{"back to the start", 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(c.name);
    // WM_SIZE as the window system sends it; the size itself does not matter to the layout.
    sheet.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(m_client.Width() + c.sheetMessageDx, m_client.Height() + c.dy));
    EXPECT_EQ(Place(ok).left, ok0.left + c.moved);
    EXPECT_EQ(Place(ok).Width(), ok0.Width());
    EXPECT_EQ(Place(ok).top, ok0.top + c.dy);
    EXPECT_EQ(Place(tabs).Width(), tabs0.Width() + c.moved);
    EXPECT_EQ(Place(tabs).Height(), tabs0.Height() + c.dy);
    EXPECT_EQ(Place(&page).Width(), page0.Width() + c.moved) << "the page is refitted into the tab control";
    // The page gets its own WM_SIZE after the sheet's, and its controls are checked only after it.
    page.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(page0.Width() + c.moved, page0.Height() + c.dy));
    EXPECT_EQ(Place(left).left, left0.left);
    EXPECT_EQ(Place(left).right, left0.right + c.halfLeft);
    EXPECT_EQ(Place(right).left, right0.left + c.halfRightLeft);
    EXPECT_EQ(Place(right).right, right0.right + c.moved);
    EXPECT_EQ(Place(left).bottom, left0.bottom + c.dy);
  }
  // Smaller than at the start: everything stays where it started.
  sheet.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(m_client.Width() - 60, m_client.Height() - 20));
  page.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(page0.Width() - 60, page0.Height() - 20));
  EXPECT_EQ(Place(ok), ok0);
  EXPECT_EQ(Place(tabs), tabs0);
  EXPECT_EQ(Place(right), right0);
}

// The organizer's window is destroyed by Escape and made again by the next command: the sheet
// and its page, the same objects, lay out the new window's controls as they did the first's.
TEST_F(FlexTest, ASheetMadeAgainLaysOutItsNewControlsAsTheFirstTime) {
  struct Places {
    CRect ok, tabs, page, right;
  };
  // The page is resized to whatever client size the sheet's layout gave it, so its controls follow
  // the sheet's growth as in a real resize.
  auto grownBy = [&](int dx, int dy) {
    sheet.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(m_client.Width() + dx, m_client.Height() + dy));
    CRect page0;
    page.GetClientRect(page0);
    page.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(page0.Width(), page0.Height()));
    return Places{Place(sheet.GetDlgItem(IDOK)), Place(sheet.GetTabControl()), Place(&page), Place(page.GetDlgItem(IDC_HALF_RIGHT))};
  };
  const Places first = grownBy(0, 0), firstGrown = grownBy(80, 30);
  // Re-creation reuses the same sheet and page objects. The comparisons pass only if both lay out
  // the new window's controls from that window, not from rectangles kept from the first one.
  sheet.DestroyWindow();
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE));
  for (const auto& [name, now, then] : {std::tuple{"as made", grownBy(0, 0), first}, std::tuple{"grown", grownBy(80, 30), firstGrown}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(now.ok, then.ok);
    EXPECT_EQ(now.tabs, then.tabs);
    EXPECT_EQ(now.page, then.page);
    EXPECT_EQ(now.right, then.right);
    EXPECT_GT(now.tabs.Width(), 0);
  }
}

TEST_F(FlexTest, AMinimisedSheetOrPageDoesNotLayOut) {
  CWnd* ok = sheet.GetDlgItem(IDOK);
  CWnd* right = page.GetDlgItem(IDC_HALF_RIGHT);
  const CRect ok0 = Place(ok), right0 = Place(right);
  // In Win32's WM_SIZE, wParam 1 is SIZE_MINIMIZED. Both the sheet and the page are expected to
  // leave their controls alone then, even for the 500 by 500 size.
  constexpr WPARAM kMinimized = 1;
  sheet.SendMessage(platform::WM_SIZE, kMinimized, MAKELPARAM(m_client.Width() + 80, m_client.Height() + 80));
  page.SendMessage(platform::WM_SIZE, kMinimized, MAKELPARAM(500, 500));
  EXPECT_EQ(Place(ok), ok0);
  EXPECT_EQ(Place(right), right0);
}

TEST(FlexLayout, AControlThatAppearsLaterIsLaidOutOnceItExists) {
  testsupport::AppResourceModuleScope testResources(testsupport::CompiledModule(resources::FrameworkTest()));
  SplitPage page;
  // IDC_LATER is not in the page's template, so the page holds a registration for a control that
  // has no window yet.
  page.AddControl(IDC_LATER, NSFlexShiftRight, NSFlexVerticallyFixed);
  CNSFlexPropertySheet sheet("Later");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE));
  CRect size;
  page.GetClientRect(size);
  CWnd* bar = page.GetDlgItem(IDC_BAR);
  CRect bar0;
  bar->GetWindowRect(bar0);
  page.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(size.Width() + 30, size.Height()));
  CRect barNow;
  bar->GetWindowRect(barNow);
  // Until every registered control exists, the layout stays unrecorded and no control moves, not
  // even the bar.
  EXPECT_EQ(barNow.Width(), bar0.Width()) << "nothing moves while a registered control is missing";
  EXPECT_FALSE(page.Layout().IsRecorded());

  CControl later("STATIC");
  ASSERT_TRUE(later.Create("later", WS_CHILD | WS_VISIBLE, CRect{10, 100, 40, 110}, &page, IDC_LATER));
  // The later control is made at x 10. With NSFlexShiftRight it moves by the full growth of 30 to
  // x 40, and the bar stretches by the same 30.
  page.SendMessage(platform::WM_SIZE, 0, MAKELPARAM(page.Layout().InitialWidth() + 30, page.Layout().InitialHeight()));
  EXPECT_TRUE(page.Layout().IsRecorded());
  bar->GetWindowRect(barNow);
  EXPECT_EQ(barNow.Width(), bar0.Width() + 30);
  CRect laterNow;
  later.GetWindowRect(laterNow);
  CPoint at{laterNow.left, laterNow.top};
  page.ScreenToClient(at);
  EXPECT_EQ(at.x, 40);
  sheet.DestroyWindow();
}

TEST(FlexSheet, QueryApplyVetoesOkAndApply) {
  testsupport::AppResourceModuleScope testResources(testsupport::CompiledModule(resources::FrameworkTest()));
  class Vetoing : public CNSFlexPropertySheet {
   public:
    using CNSFlexPropertySheet::CNSFlexPropertySheet;
    // QueryApply receives the pointer passed as the sheet constructor's last argument. Returning
    // false vetoes both Apply and OK.
    bool QueryApply(void* context) override {
      seen = context;
      return allow;
    }
    bool allow = false;
    void* seen = nullptr;
  };
  SplitPage page;
  int context = 0;
  Vetoing sheet("Veto", nullptr, 0, &context);
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  page.SetModified(true);
  sheet.SendMessage(platform::WM_COMMAND, ID_APPLY_NOW, 0);
  EXPECT_EQ(sheet.seen, &context);
  EXPECT_TRUE(page.IsModified()) << "a veto keeps the page's changes";
  // While vetoed, OK leaves the window alive. Once allowed, Apply clears the page's modified flag
  // and OK destroys the window.
  sheet.SendMessage(platform::WM_COMMAND, IDOK, 0);
  EXPECT_NE(sheet.GetSafeHwnd(), nullptr);
  sheet.allow = true;
  sheet.SendMessage(platform::WM_COMMAND, ID_APPLY_NOW, 0);
  EXPECT_FALSE(page.IsModified());
  sheet.SendMessage(platform::WM_COMMAND, IDOK, 0);
  EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
}

// A modeless sheet made and destroyed a hundred times while a worker posts to its progress bar.
TEST(FlexSheet, ModelessSheetsSurviveAWorkerPostingWhileTheyComeAndGo) {
  testsupport::AppResourceModuleScope testResources(testsupport::CompiledModule(resources::FrameworkTest()));
  for (int cycle = 0; cycle < 100; ++cycle) {
    SplitPage page;
    CNSFlexPropertySheet sheet("Cycle");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE));
    // The handle is taken on this thread before the worker starts; the worker only posts to it and
    // sets the event.
    const platform::HWND bar = page.GetDlgItem(IDC_BAR)->GetSafeHwnd();
    platform::Event posted(true, false);
    // The worker posts positions 0 to 19, then signals. The join below is required because the
    // lambda captures bar and posted by reference, and both end with the iteration.
    std::thread worker([&] {
      for (int i = 0; i < 20; ++i) platform::PostMessage(bar, PBM_SETPOS, static_cast<WPARAM>(i), 0);
      posted.Set();
    });
    if (cycle % 2 == 0) {
      // Even cycles pump until the worker has signalled, then pump once more to deliver posts that
      // arrived after the last pump. That makes the bar's position the last one posted, 19.
      while (posted.Wait(0) != platform::WaitResult::Signaled) {
        platform::WaitMessage(1000);
        platform::PumpWaitingMessages();
      }
      platform::PumpWaitingMessages();
      EXPECT_EQ(page.GetDlgItem(IDC_BAR)->SendMessage(PBM_GETPOS), 19);
    }
    sheet.DestroyWindow();  // odd cycles: while the worker may still post to the gone bar
    worker.join();
    // Drains messages still queued for the destroyed bar before the next cycle makes a new sheet.
    platform::PumpWaitingMessages();
  }
}

}  // namespace
