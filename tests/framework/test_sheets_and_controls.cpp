/*
 * Runs property sheets and their controls headless: two pages built from compiled test templates,
 * message boxes answered from a script, and keys sent straight to the fields' widgets. The
 * fixture's SetUp queues the answers and adds both pages before any test calls Create, and
 * TearDown destroys the sheet before clearing the answers. The tests check that pages are made
 * lazily, that data is exchanged when the page changes, that buttons follow the header flags and
 * Apply follows modified pages, and how the combo box, the edit filters, the trackbar, the
 * progress bar, owner drawing and disabled text behave.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "framework/button.h"
#include "framework/combo_box.h"
#include "framework/control.h"
#include "framework/data_exchange.h"
#include "framework/dc.h"
#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "framework/slider_ctrl.h"
#include "framework/tab_ctrl.h"
#include "framework/sys_colors.h"
#include "framework/test_answers.h"
#include "framework/toolkit_style.h"
#include "framework_test_ids.h"
#include "framework_test_resources.h"
#include "platform/event.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"

using namespace framework;

namespace {

// The first page: every kind of field the data exchange knows.
class FieldsPage : public CPropertyPage {
 public:
  FieldsPage() : CPropertyPage(IDD_TEST_PAGE_ONE) {}
  // DDX_Text into an int parses the field, so "12a" fails the exchange while " 42 " is taken.
  // DDX_Radio stores the index of the checked button within the group that starts at
  // IDC_PROXY_NONE.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_COUNT, count);
    DDX_Text(pDX, IDC_HOST, host);
    DDX_Check(pDX, IDC_ENABLED, enabled);
    DDX_Radio(pDX, IDC_PROXY_NONE, proxy);
    DDX_Control(pDX, IDC_SPEEDS, speeds);
  }
  // Counts each apply before passing it to the base class, so the tests can tell how many times
  // Apply or OK reached this page.
  bool OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  int count = 7;
  std::string host = "relay";
  int enabled = 1;
  int proxy = 2;
  int applied = 0;
  CComboBox speeds;
};

class DrawnButton : public CButton {
 public:
  // Records the state flags and the font's cell height on every draw, then paints a push frame
  // that is pushed when ODS_SELECTED is set, which the pixel checks read back.
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    states.push_back(item->itemState);
    fontCells.push_back(item->hDC->GetTextExtent("Remove").cy);
    item->hDC->DrawFrameControl(item->rcItem, DFC_BUTTON, DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
  }
  std::vector<UINT> states;
  std::vector<int> fontCells;  // the cell height of the font the context came with, as its text extent says
};

class ControlsPage : public CPropertyPage {
 public:
  ControlsPage() : CPropertyPage(IDD_TEST_PAGE_TWO) {}
  // DDX_Control ties the template's IDC_DRAWN button to this object, which is what makes DrawItem
  // run.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_DRAWN, button); }
  DrawnButton button;
};

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two box answers are queued, so a message box raised by a failed exchange is answered instead
    // of waiting for a user.
    std::ofstream(m_folder.Path() + "answers") << "box:0 1\nbox:0 1\n";
    setenv("TAVORO_TEST_ANSWERS", (m_folder.Path() + "answers").c_str(), 1);
    TestAnswers::Reset();
    // Pages are added before Create and in order, so fields is index 0 and controls is index 1.
    sheet.AddPage(&fields);
    sheet.AddPage(&controls);
  }
  void TearDown() override {
    // The sheet's windows go before the members are destroyed, and the answers are cleared for the
    // next test.
    sheet.DestroyWindow();
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }
  // dynamic_cast gives null for an item that is not a CControl, so callers must ask only for
  // controls.
  CControl* Field(UINT id) { return dynamic_cast<CControl*>(sheet.GetDlgItem(id)); }
  // Sending the event straight to the widget skips focus handling, so the control's own key filter
  // sees exactly this key and text.
  void Type(UINT id, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(Field(id)->Widget(), &press);
  }

  testsupport::TempFolder m_folder;
  // Makes the compiled test resources the module's resources for each test's lifetime, so the page
  // templates can load.
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
  FieldsPage fields;
  ControlsPage controls;
  // Declared after the pages, so it is destroyed before them.
  CPropertySheet sheet{"Options"};
};

TEST_F(SheetTest, PagesAreMadeWhenFirstShownAndTheActivePageCanRefuseToLetGo) {
  sheet.m_psh.nStartPage = 0;
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  EXPECT_NE(fields.GetSafeHwnd(), nullptr);
  EXPECT_EQ(controls.GetSafeHwnd(), nullptr) << "the second page is made when its tab is first shown";
  EXPECT_EQ(Field(IDC_COUNT)->GetText(), "7");
  EXPECT_EQ(Field(IDC_PROXY_ENABLE)->GetCheck(), BST_CHECKED);

  // "12a" is not a number, so leaving the page is refused: PSM_SETCURSEL returns 0, focus goes
  // back to the bad field, and count keeps 7.
  Field(IDC_COUNT)->SetText("12a");
  EXPECT_EQ(sheet.SendMessage(PSM_SETCURSEL, 1, 0), 0) << "a page whose number is no number keeps the focus";
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_EQ(CWnd::GetFocus(), Field(IDC_COUNT));
  EXPECT_EQ(fields.count, 7);

  // Spaces around the digits are accepted. The switch runs the exchange, so count becomes 42 and
  // proxy becomes 1, the HTTP button's index in its group.
  Field(IDC_COUNT)->SetText(" 42 ");
  Field(IDC_PROXY_HTTP)->Click();
  EXPECT_EQ(sheet.SendMessage(PSM_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_NE(controls.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(fields.IsWindowVisible());
  EXPECT_EQ(fields.count, 42);
  EXPECT_EQ(fields.proxy, 1);
  // WM_FINDDLGITEM sent to the sheet finds IDC_BAR on the second page and returns that control's
  // handle as the result.
  EXPECT_EQ(sheet.SendMessage(WM_FINDDLGITEM, IDC_BAR), reinterpret_cast<LRESULT>(Field(IDC_BAR)->GetSafeHwnd()));
}

// More tabs than the pages are wide: the sheet grows so that every tab is in sight, none
// hidden behind scroll arrows.
TEST_F(SheetTest, EveryTabIsInSightWhenTheTabsAreWiderThanThePages) {
  CPropertySheet wide("Many pages");
  std::vector<std::unique_ptr<FieldsPage>> pages(8);
  for (auto& page : pages) wide.AddPage((page = std::make_unique<FieldsPage>()).get());
  ASSERT_TRUE(wide.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  CWnd* tabs = wide.GetTabControl();
  ASSERT_NE(tabs, nullptr);
  CRect strip;
  tabs->GetClientRect(strip);
  CTabCtrl row(tabs);
  CRect first, last;
  ASSERT_TRUE(row.GetItemRect(0, first));
  ASSERT_TRUE(row.GetItemRect(7, last));
  // Tabs in one row start about one tab width apart, so the eighth tab starts at 7*(width-1) or
  // later. For tabs 60 wide that means 413 or later.
  EXPECT_GE(last.left, 7 * (first.Width() - 1)) << "eight tabs side by side";
  EXPECT_LE(last.right, strip.right) << "the last tab inside the strip";
  // The active page fills the strip's panel, and the buttons stay inside the sheet.
  CRect page, client;
  wide.GetActivePage()->GetWindowRect(page);
  tabs->GetWindowRect(strip);
  // The 8 pixels allow for the strip's frame around the page.
  EXPECT_GE(page.Width(), strip.Width() - 8);
  wide.GetClientRect(client);
  CRect cancel;
  wide.GetDlgItem(IDCANCEL)->GetWindowRect(cancel);
  // The Cancel button's bottom-right corner, turned into client coordinates, must not pass the
  // client area's right edge.
  CPoint corner{cancel.right, cancel.bottom};
  wide.ScreenToClient(corner);
  EXPECT_LE(corner.x, client.right);
  wide.DestroyWindow();
}

TEST_F(SheetTest, ButtonsFollowTheHeaderFlagsAndApplyFollowsModifiedPages) {
  struct Case {
    uint32_t flags;
    bool apply, help;
  };
  // Default flags give Apply, PSH_NOAPPLYNOW removes it and PSH_HASHELP adds Help; OK and Cancel
  // exist in every case.
  for (const Case& c : {Case{0, true, false}, Case{PSH_NOAPPLYNOW, false, false}, Case{PSH_HASHELP, true, true}}) {
    SCOPED_TRACE(c.flags);
    CPropertySheet each("Flags");
    FieldsPage page;
    each.AddPage(&page);
    each.m_psh.dwFlags = c.flags;
    ASSERT_TRUE(each.Create());
    EXPECT_NE(each.GetDlgItem(IDOK), nullptr);
    EXPECT_NE(each.GetDlgItem(IDCANCEL), nullptr);
    EXPECT_EQ(each.GetDlgItem(ID_APPLY_NOW) != nullptr, c.apply);
    EXPECT_EQ(each.GetDlgItem(IDHELP) != nullptr, c.help);
    EXPECT_FALSE(each.GetDlgItem(IDOK)->IsWindowVisible()) << "a modeless sheet shows no buttons";
    each.DestroyWindow();
  }

  ASSERT_TRUE(sheet.Create());
  CWnd* apply = sheet.GetDlgItem(ID_APPLY_NOW);
  // Apply starts disabled and follows the page's modified flag: setting it enables Apply, clearing
  // it disables Apply again.
  EXPECT_FALSE(apply->IsWindowEnabled());
  fields.SetModified(true);
  EXPECT_TRUE(apply->IsWindowEnabled());
  fields.SetModified(false);
  EXPECT_FALSE(apply->IsWindowEnabled());
  fields.SetModified(true);
  // Apply applies the modified page once and disables itself again. OK applies a second time and
  // destroys the modeless sheet.
  sheet.SendMessage(platform::WM_COMMAND, ID_APPLY_NOW, 0);
  EXPECT_EQ(fields.applied, 1);
  EXPECT_FALSE(apply->IsWindowEnabled());
  EXPECT_TRUE(sheet.GetSafeHwnd()) << "Apply keeps the sheet open";
  sheet.SendMessage(platform::WM_COMMAND, IDOK, 0);
  EXPECT_EQ(fields.applied, 2);
  EXPECT_EQ(sheet.GetSafeHwnd(), nullptr) << "OK ends a modeless sheet by destroying it";
}

TEST_F(SheetTest, TheStartPageIsShownFirst) {
  // Starting on page 1 means the first page is never created.
  sheet.m_psh.nStartPage = 1;
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(fields.GetSafeHwnd(), nullptr);
}

TEST_F(SheetTest, ComboBoxesFindByPrefixIgnoringCaseAndKeepItemData) {
  ASSERT_TRUE(sheet.Create());
  CComboBox& combo = fields.speeds;
  // Items keep insertion order, so "28.8 Modem (Low)" is at 1 and "28.8 Modem" at 2.
  for (const char* text : {"14.4 Modem", "28.8 Modem (Low)", "28.8 Modem", "56K Modem", "ISDN, single channel"}) combo.AddString(text);
  EXPECT_EQ(combo.GetCount(), 5);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "adding selects nothing";
  combo.SetItemData(3, 40);
  EXPECT_EQ(combo.GetItemData(3), 40u);
  struct Case {
    int after;
    const char* text;
    int prefix, exact;
  };
  // A search starts after index `after` and wraps: "28.8" from -1 finds 1, from 1 finds 2, and
  // from 2 wraps to 1. The exact match ignores case too, and an empty prefix matches item 0.
  for (const Case& c : {Case{-1, "28.8", 1, CB_ERR}, Case{1, "28.8", 2, CB_ERR}, Case{2, "28.8", 1, CB_ERR},
                        Case{-1, "isdn", 4, CB_ERR}, Case{-1, "28.8 modem", 1, 2}, Case{-1, "T1", CB_ERR, CB_ERR},
                        Case{-1, "", 0, CB_ERR}}) {
    SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.after));
    EXPECT_EQ(combo.FindString(c.after, c.text), c.prefix);
    EXPECT_EQ(combo.FindStringExact(c.after, c.text), c.exact);
  }
  // SelectString selects the first prefix match and puts its text into the field.
  EXPECT_EQ(combo.SelectString(-1, "56"), 3);
  EXPECT_EQ(combo.GetLBText(combo.GetCurSel()), "56K Modem");
  EXPECT_EQ(Field(IDC_SPEEDS)->GetText(), "56K Modem");
  EXPECT_EQ(combo.SelectString(-1, "T1"), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 3) << "a failed search keeps the selection";
  EXPECT_EQ(combo.SetCurSel(9), CB_ERR);
  // DeleteString returns the count left, 4; the item with data 40 moves from 3 to 2.
  EXPECT_EQ(combo.DeleteString(0), 4);
  EXPECT_EQ(combo.GetItemData(2), 40u) << "item data moves with its item";
}

TEST_F(SheetTest, EditFieldsTakeOnlyDigitsOrTurnLettersToCapitals) {
  ASSERT_TRUE(sheet.Create());
  // The count field drops letters, so typing 4, a, 2 leaves "42"; the host field turns letters to
  // capitals.
  Field(IDC_COUNT)->SetText("");
  Type(IDC_COUNT, Qt::Key_4, "4");
  Type(IDC_COUNT, Qt::Key_A, "a");
  Type(IDC_COUNT, Qt::Key_2, "2");
  EXPECT_EQ(Field(IDC_COUNT)->GetText(), "42");
  Field(IDC_HOST)->SetText("");
  Type(IDC_HOST, Qt::Key_P, "p");
  Type(IDC_HOST, Qt::Key_X, "x");
  EXPECT_EQ(Field(IDC_HOST)->GetText(), "PX");
  // A letter whose capital is longer (sharp s, SS) keeps the cursor behind what was typed.
  const struct {
    const char* before;
    int cursor;
    const char* typed;
    const char* after;
  } cases[] = {{"", 0, "\u00f8\u00dfy", "\u00d8SSY"}, {"AB", 1, "\u00dfy", "ASSYB"}, {"\u00dfA", 2, "b", "SSAB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Field(IDC_HOST)->SetText(c.before);
    static_cast<QLineEdit*>(Field(IDC_HOST)->Widget())->setCursorPosition(c.cursor);
    // Key code 0 with text: only the text reaches the filter.
    for (const QChar letter : QString::fromUtf8(c.typed)) Type(IDC_HOST, 0, QString(letter));
    EXPECT_EQ(Field(IDC_HOST)->GetText(), c.after);
  }
}

TEST_F(SheetTest, TheTrackbarCountsItsTicksAndStepsByItsPage) {
  ASSERT_TRUE(sheet.Create());
  CSliderCtrl bar(Field(IDC_BUFFER));
  // With ticks every 1000 over 1000..12000 there are 12 ticks (1000 through 12000). With ticks
  // every 5000 there are 1000, 6000 and 11000, plus one at the range's end, 12000, making 4.
  bar.SetRange(1000, 12000);
  bar.SetTicFreq(1000);
  bar.SetPageSize(1000);
  EXPECT_EQ(bar.GetNumTics(), 12);
  bar.SetTicFreq(5000);
  EXPECT_EQ(bar.GetNumTics(), 4) << "the last tick sits at the end of the range";
  struct Case {
    int set, shown;
  };
  // SetPos is clamped to the range: 500 shows 1000 and 20000 shows 12000.
  for (const Case& c : {Case{500, 1000}, Case{4000, 4000}, Case{20000, 12000}}) {
    bar.SetPos(c.set);
    EXPECT_EQ(bar.GetPos(), c.shown) << c.set;
  }
  bar.SetPos(4000);
  // Page keys move by the page size, 4000 to 3000 and back to 4000; an arrow key moves by one.
  for (auto [key, expected] : {std::pair{Qt::Key_PageDown, 3000}, std::pair{Qt::Key_PageUp, 4000}, std::pair{Qt::Key_Right, 4001}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(Field(IDC_BUFFER)->Widget(), &press);
    EXPECT_EQ(bar.GetPos(), expected) << key;
  }
}

TEST_F(SheetTest, AProgressPositionSentFromAWorkerMovesTheBarOnItsOwnThread) {
  sheet.m_psh.nStartPage = 1;
  ASSERT_TRUE(sheet.Create());
  CWnd* barWindow = Field(IDC_BAR);
  // The range is set on the main thread before the worker starts.
  CProgressCtrl(barWindow).SetRange(0, 200);
  platform::Event done(true, false);
  int previous = -1;
  // The worker sets the position from its own thread, and SetPos returns the previous position, 0.
  // The posted WM_NULL wakes the main thread's wait.
  std::thread worker([&] {
    previous = CProgressCtrl(barWindow).SetPos(150);
    platform::PostMessage(barWindow->GetSafeHwnd(), platform::WM_NULL, 0, 0);
    done.Set();
  });
  // Each pass waits up to 5000 ms for a message and pumps what came; the loop ends once the worker
  // has set the event.
  while (done.Wait(0) != platform::WaitResult::Signaled) {
    platform::WaitMessage(5000);
    platform::PumpWaitingMessages();
  }
  worker.join();
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(CProgressCtrl(barWindow).GetPos(), 150);
  // PBM_SETPOS returns the previous position, 150, and clamps 999 to the top of the range.
  EXPECT_EQ(barWindow->SendMessage(PBM_SETPOS, 999), 150);
  EXPECT_EQ(CProgressCtrl(barWindow).GetPos(), 200) << "held within the range";
}

TEST_F(SheetTest, AnOwnerDrawnButtonIsToldItsPressedDisabledAndFocusedStates) {
  sheet.m_psh.nStartPage = 1;
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  DrawnButton& button = controls.button;
  ASSERT_NE(button.GetSafeHwnd(), nullptr) << "the template's button was subclassed";
  // grab() paints the widget, which runs DrawItem; the lambda returns the last state drawn, or ~0u
  // if nothing was drawn.
  auto drawnState = [&] {
    button.states.clear();
    button.Widget()->grab();
    return button.states.empty() ? ~0u : button.states.back();
  };
  EXPECT_EQ(drawnState(), 0u);
  button.SendMessage(BM_SETSTATE, 1);
  EXPECT_EQ(drawnState(), ODS_SELECTED);
  // Masking drops the alpha byte. The pushed frame's top-left pixel is black, and the raised
  // frame's is white.
  EXPECT_EQ(button.Surface().pixel(0, 0) & 0xFFFFFF, 0x000000u) << "a pushed face's outer top-left edge is dark";
  button.SendMessage(BM_SETSTATE, 0);
  EXPECT_EQ(drawnState(), 0u);
  EXPECT_EQ(button.Surface().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  button.EnableWindow(false);
  EXPECT_EQ(drawnState(), ODS_DISABLED);
}

// The owner draws its button's text in the button's font, the template's, as the window system
// hands the owner its context: the context's own default font is a third larger than a dialog's
// and cut the organizer's button labels short.
TEST_F(SheetTest, AnOwnerDrawnButtonIsDrawnWithItsTemplatesFont) {
  sheet.m_psh.nStartPage = 1;
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  DrawnButton& button = controls.button;
  ASSERT_NE(button.GetSafeHwnd(), nullptr);
  CFont templateFont;
  // The button's drawing context must report the same cell height as this font, the one the test
  // expects the template to give.
  ASSERT_TRUE(templateFont.CreatePointFont(80, "Liberation Sans"));
  button.fontCells.clear();
  button.Widget()->grab();
  ASSERT_FALSE(button.fontCells.empty());
  EXPECT_EQ(button.fontCells.back(), templateFont.CellHeight());
}

// The program's style on the application while it lives, as the program sets it at its start; the
// platform's own style again after.
class ProgramStyle {
 public:
  // Keeps the current style's name before installing ToolkitStyle, and the destructor restores the
  // style by that name. Copying is deleted, so the restore happens once.
  ProgramStyle() : m_previous(QApplication::style()->name()) { QApplication::setStyle(new ToolkitStyle()); }
  ~ProgramStyle() { QApplication::setStyle(m_previous); }
  ProgramStyle(const ProgramStyle&) = delete;
  ProgramStyle& operator=(const ProgramStyle&) = delete;

 private:
  const QString m_previous;
};

// Drops alpha and packs the three channels as a COLORREF, so palette colours compare with
// GetSysColor.
COLORREF ColourOf(const QColor& colour) { return RGB(colour.red(), colour.green(), colour.blue()); }

// While the organizer scans, its pages' controls are disabled: their text, grey, must still
// stand out from the pages' face as the system's grey text does, not all but vanish.
TEST_F(SheetTest, DisabledTextStandsOutFromThePagesFace) {
  ProgramStyle style;
  sheet.m_psh.nStartPage = 0;
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
  // Showing the second page creates its controls; the first page already exists from Create.
  ASSERT_TRUE(sheet.SetActivePage(1));
  struct Case {
    const char* name;
    CPropertyPage* page;
    UINT id;
  };
  for (const Case& c : {Case{"static", &controls, IDC_HALF_LEFT}, Case{"check box", &fields, IDC_ENABLED},
                        Case{"radio button", &fields, IDC_PROXY_NONE}, Case{"edit", &fields, IDC_COUNT}}) {
    SCOPED_TRACE(c.name);
    CWnd* control = c.page->GetDlgItem(c.id);
    ASSERT_NE(control, nullptr);
    control->EnableWindow(false);
    const QWidget* widget = control->Widget();
    // Each disabled control's palette must give COLOR_GRAYTEXT for its foreground role.
    EXPECT_EQ(ColourOf(widget->palette().color(QPalette::Disabled, widget->foregroundRole())), GetSysColor(COLOR_GRAYTEXT));
  }
  // The static's text as the page draws it: its darkest pixel is about the grey text's, far from
  // the face.
  CWnd* label = controls.GetDlgItem(IDC_HALF_LEFT);
  // Renders the page under the label's geometry, so the pixels are what the page actually draws
  // there.
  const QImage drawn = controls.Widget()->grab(label->Widget()->geometry()).toImage();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The bottom-right pixel must be the face colour, which shows the grab caught the page's
  // background around the text.
  ASSERT_EQ(ColourOf(drawn.pixelColor(drawn.width() - 1, drawn.height() - 1)), face) << "the page's face around the text";
  int darkest = 255;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
  // The darkest pixel's grey must sit at least 48 levels below the face's green channel: a face
  // green of 192 needs 144 or darker.
  EXPECT_LE(darkest, GetGValue(face) - 48) << "grey text on the face, not the platform's near-face grey";
}

}  // namespace
