// Labels the program draws itself, put in the place of a template's statics: the dialog sets and
// reads their texts as it did the statics', and what they draw follows the text.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/color_label.h"
#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/label_wnd.h"
#include "framework/static_ctrl.h"
#include "framework/sys_colors.h"
#include "framework/toolkit_style.h"
#include "framework_test_ids.h"
#include "framework_test_resources.h"
#include "support/app_resource_module_scope.h"

using namespace framework;

namespace {

class LabelDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dialog.CreateFromTemplate());
  }
  void TearDown() override { m_dialog.DestroyWindow(); }
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
  CDialog m_dialog{IDD_LABEL_DIALOG};
};

// The pixels the window shows now: its paint runs first.
QImage ShownPixels(CWnd& window) {
  window.Widget()->grab();
  return window.Surface().copy();
}

// Where a template's static draws its text: the box of the pixels darker than its corner.
QRect InkOf(const QImage& image, const QRect& area) {
  const QRgb background = image.pixel(area.topLeft());
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) + 60 < qGray(background)) ink |= QRect(x, y, 1, 1);
  return ink;
}

// A template control marked NOT WS_VISIBLE stays hidden when its dialog is shown, until the
// program shows it (a button that appears when a task ends).
TEST_F(LabelDialogTest, AControlMadeHiddenStaysHiddenWhenItsDialogIsShown) {
  m_dialog.ShowWindow(SW_SHOW);
  CWnd* later = m_dialog.GetDlgItem(IDC_LABEL_HIDDEN);
  ASSERT_NE(later, nullptr);
  EXPECT_FALSE(later->IsWindowVisible());
  EXPECT_FALSE(later->Widget()->isVisible());
  EXPECT_TRUE(m_dialog.GetDlgItem(IDC_LABEL_TEXT)->IsWindowVisible());
  later->ShowWindow(SW_SHOW);
  EXPECT_TRUE(later->Widget()->isVisible());
}

// Left, centred and right statics put their text to the left, in the middle and to the right of
// their box, each at its top, as the static styles draw.
TEST_F(LabelDialogTest, TemplateStaticsPutTheirTextWhereTheirStyleSays) {
  QWidget* dialog = m_dialog.Widget();
  const QImage shown = dialog->grab().toImage();
  struct Case {
    UINT id;
    const char* name;
    double centre;  // where the text's middle lies across the box, 0 left, 1 right
  };
  for (const Case& c : {Case{IDC_ALIGN_LEFT, "left", 0.0}, Case{IDC_ALIGN_CENTER, "centred", 0.5}, Case{IDC_ALIGN_RIGHT, "right", 1.0}}) {
    SCOPED_TRACE(c.name);
    QWidget* label = m_dialog.GetDlgItem(c.id)->Widget();
    const QRect box(label->mapTo(dialog, QPoint(0, 0)), label->size());
    const QRect ink = InkOf(shown, box);
    ASSERT_FALSE(ink.isEmpty());
    const int room = box.width() - ink.width();
    EXPECT_NEAR(ink.left() - box.left(), c.centre * room, 3 + room / 10.0) << "ink " << ink.left() << ".." << ink.right();
    EXPECT_LT(ink.bottom() - box.top(), box.height() / 2) << "the text starts at the top of a tall box";
  }
}

// A titled group box's frame runs through the middle of its title, as a dialog's does: the
// controls a template puts just inside the box stay clear of the line.
TEST_F(LabelDialogTest, AGroupBoxFrameRunsThroughTheMiddleOfItsTitle) {
  QWidget* dialog = m_dialog.Widget();
  QWidget* group = m_dialog.GetDlgItem(IDC_GROUP_BOX)->Widget();
  // The program's style, which the program sets for the whole application as it starts.
  ToolkitStyle style;
  group->setStyle(&style);
  const QImage shown = dialog->grab().toImage();
  group->setStyle(nullptr);
  const QRect box(group->mapTo(dialog, QPoint(0, 0)), group->size());
  const int background = qGray(shown.pixel(box.topLeft()));
  // The title's letters: the darkest pixels in the box's upper left part (the frame is lighter).
  QRect title;
  for (int y = box.top(); y < box.top() + box.height() / 2; ++y)
    for (int x = box.left() + 3; x < box.left() + box.width() / 2; ++x)
      if (qGray(shown.pixel(x, y)) < 100) title |= QRect(x, y, 1, 1);
  ASSERT_FALSE(title.isEmpty());
  // The frame's top: the first row whose right part, away from the title, is a line.
  int line = -1;
  for (int y = box.top(); y < box.bottom() && line < 0; ++y) {
    int marked = 0;
    for (int x = box.right() - 40; x < box.right() - 10; ++x) marked += std::abs(qGray(shown.pixel(x, y)) - background) > 20;
    if (marked > 25) line = y;
  }
  ASSERT_GE(line, 0);
  EXPECT_GT(line, title.top()) << "title " << title.top() << ".." << title.bottom();
  EXPECT_LT(line, title.bottom()) << "title " << title.top() << ".." << title.bottom();
}

struct LabelKind {
  const char* name;
  std::function<std::unique_ptr<CWnd>()> make;
};

const LabelKind kLabelKinds[] = {
    {"label window, bold, end ellipsis",
     [] { return std::make_unique<CLabelWnd>(GetSysColor(COLOR_WINDOWTEXT), kLabelEndEllipsis, FW_BOLD, false, false); }},
    {"label window, italic, path ellipsis",
     [] { return std::make_unique<CLabelWnd>(GetSysColor(COLOR_WINDOWTEXT), kLabelPathEllipsis, FW_NORMAL, true, false); }},
    {"colour label, bold", [] { return std::make_unique<CColorLabel>(GetSysColor(COLOR_WINDOWTEXT), FW_BOLD, false, false); }},
    {"colour label, a font of its own", [] {
       LOGFONT font;
       font.lfHeight = -11;
       font.lfWeight = FW_BOLD;
       return std::make_unique<CColorLabel>(GetSysColor(COLOR_WINDOWTEXT), font);
     }},
};

TEST_F(LabelDialogTest, ALabelInAStaticsPlaceAnswersTheDialogsTextCallsWithItsOwnText) {
  for (const LabelKind& kind : kLabelKinds) {
    SCOPED_TRACE(kind.name);
    CDialog dialog(IDD_LABEL_DIALOG);
    ASSERT_TRUE(dialog.CreateFromTemplate());
    std::unique_ptr<CWnd> label = kind.make();
    ASSERT_TRUE(SubclassDlgItem(*label, IDC_LABEL_TEXT, &dialog));
    EXPECT_EQ(dialog.GetDlgItem(IDC_LABEL_TEXT), label.get()) << "the static is gone, the label found by its id";
    EXPECT_EQ(dialog.GetDlgItemText(IDC_LABEL_TEXT), "Template text") << "the static's text is carried over";

    dialog.SetDlgItemText(IDC_LABEL_TEXT, "A Title Of Some Length (03:25)");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_LABEL_TEXT), "A Title Of Some Length (03:25)");
    EXPECT_EQ(label->GetWindowText(), "A Title Of Some Length (03:25)");

    label->SetWindowText("Another");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_LABEL_TEXT), "Another");
    EXPECT_EQ(label->SendMessage(WM_GETTEXTLENGTH), 7);
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(label->SendMessage(WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "Ano") << "a short buffer gets the start, terminated";

    // What it draws is the text it answers with, however the text was set.
    label->SetWindowText("First");
    const QImage first = ShownPixels(*label);
    dialog.SetDlgItemText(IDC_LABEL_TEXT, "Second");
    const QImage second = ShownPixels(*label);
    EXPECT_NE(first, second);
    label->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("First"));
    EXPECT_EQ(ShownPixels(*label), first);
    dialog.DestroyWindow();
  }
}

TEST_F(LabelDialogTest, ALabelWindowKeepsItsWholeTextWhileItDrawsItShortened) {
  CLabelWnd label(GetSysColor(COLOR_WINDOWTEXT), kLabelEndEllipsis, FW_BOLD, false, false);
  ASSERT_TRUE(SubclassDlgItem(label, IDC_LABEL_TEXT, &m_dialog));
  const std::string longTitle(200, 'W');
  m_dialog.SetDlgItemText(IDC_LABEL_TEXT, longTitle);
  EXPECT_EQ(m_dialog.GetDlgItemText(IDC_LABEL_TEXT), longTitle);
  EXPECT_EQ(label.GetText(), longTitle);
}

TEST_F(LabelDialogTest, AColourLabelGivenAFontDrawsInThatFont) {
  // Given the shared labels' own font it draws what the shared label draws; given a taller one,
  // other pixels.
  LOGFONT shared;
  shared.lfHeight = 8;
  shared.lfWeight = FW_BOLD;
  shared.lfFaceName = "MS Sans Serif";
  LOGFONT taller = shared;
  taller.lfHeight = -13;
  const auto drawn = [](CColorLabel&& label) {
    CDialog dialog(IDD_LABEL_DIALOG);
    if (!dialog.CreateFromTemplate() || !SubclassDlgItem(label, IDC_LABEL_TEXT, &dialog)) return QImage();
    dialog.SetDlgItemText(IDC_LABEL_TEXT, "Total Time 12:34");
    const QImage pixels = ShownPixels(label);
    dialog.DestroyWindow();
    return pixels;
  };
  const QImage expected = drawn(CColorLabel(GetSysColor(COLOR_WINDOWTEXT), FW_BOLD, false, false));
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(drawn(CColorLabel(GetSysColor(COLOR_WINDOWTEXT), shared)), expected);
  EXPECT_NE(drawn(CColorLabel(GetSysColor(COLOR_WINDOWTEXT), taller)), expected);
}

TEST_F(LabelDialogTest, AStaticWithoutPrefixesDrawsItsAmpersands) {
  // A no-prefix static shows "Rock & Roll" as a prefix static shows "Rock && Roll"; a prefix
  // static's "Rock & Roll" marks R as a mnemonic and draws no ampersand.
  CColorLabel plain(GetSysColor(COLOR_WINDOWTEXT), FW_BOLD, false, false);
  CColorLabel noPrefix(GetSysColor(COLOR_WINDOWTEXT), FW_BOLD, false, false);
  ASSERT_TRUE(SubclassDlgItem(plain, IDC_LABEL_TEXT, &m_dialog));
  ASSERT_TRUE(SubclassDlgItem(noPrefix, IDC_LABEL_NOPREFIX, &m_dialog));
  m_dialog.SetDlgItemText(IDC_LABEL_NOPREFIX, "Rock & Roll");
  m_dialog.SetDlgItemText(IDC_LABEL_TEXT, "Rock && Roll");
  EXPECT_EQ(ShownPixels(noPrefix), ShownPixels(plain));
  m_dialog.SetDlgItemText(IDC_LABEL_TEXT, "Rock & Roll");
  EXPECT_NE(ShownPixels(noPrefix), ShownPixels(plain));
  EXPECT_EQ(m_dialog.GetDlgItemText(IDC_LABEL_NOPREFIX), "Rock & Roll");
}

}  // namespace

// A window that writes down the mouse messages it hears, with their client points.
class MouseHearingWindow : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<MouseHearingWindow>(platform::WM_MOUSEMOVE, &MouseHearingWindow::OnMove),
        MapMessage<MouseHearingWindow>(platform::WM_LBUTTONDOWN, &MouseHearingWindow::OnDown),
        MapMessage<MouseHearingWindow>(platform::WM_LBUTTONUP, &MouseHearingWindow::OnUp),
    });
    return &map;
  }
  std::vector<std::string> heard;

 private:
  LRESULT Hear(const char* what, LPARAM point) {
    heard.push_back(std::string(what) + " " + std::to_string(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(point)))) + "," +
                    std::to_string(static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(point)))));
    return 0;
  }
  LRESULT OnMove(WPARAM, LPARAM point) { return Hear("move", point); }
  LRESULT OnDown(WPARAM, LPARAM point) { return Hear("down", point); }
  LRESULT OnUp(WPARAM, LPARAM point) { return Hear("up", point); }
};

class HearingStatic : public CStatic {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CStatic::StaticMap(), {MapMessage<HearingStatic>(platform::WM_LBUTTONUP, &HearingStatic::OnUp)});
    return &map;
  }
  int ups = 0;

 private:
  LRESULT OnUp(WPARAM, LPARAM) {
    ++ups;
    return 0;
  }
};

// The mouse as the window system delivers it: to the top-level window, at a point of it.
void MouseAt(CWnd& window, QEvent::Type type, QPoint at) {
  QWidget* top = window.Widget()->window();
  QMouseEvent event(type, at, top->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(top->windowHandle(), &event);
}

// A static without SS_NOTIFY is transparent to the mouse, and so is the group box it stands
// in: a move, press and release over it reach its parent at the parent's own points (the
// Sealtone page opens the link a coloured static shows so). With SS_NOTIFY it takes them
// itself. A template's static whose text is shortened keeps its tip, which the window under
// the mouse shows.
TEST(StaticMouse, WithoutNotifyAStaticLetsTheMouseThroughToItsParent) {
  const std::string longText(200, 'W');
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CWnd>()> make;
    uint32_t style;
    bool parentHears;
  };
  const Case cases[] = {
      {"a static", [] { return std::make_unique<HearingStatic>(); }, 0, true},
      {"a colour label", [] { return std::make_unique<CColorLabel>(RGB(0, 0, 220), FW_NORMAL, false, true); }, 0, true},
      {"a template's static with a tip", [] { return std::make_unique<CControl>("STATIC"); }, SS_ENDELLIPSIS | SS_NOPREFIX, true},
      {"a static with SS_NOTIFY", [] { return std::make_unique<HearingStatic>(); }, SS_NOTIFY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseHearingWindow parent;
    ASSERT_TRUE(parent.Create("page", WS_POPUP | WS_VISIBLE, CRect{40, 30, 340, 130}, nullptr, 0));
    parent.Widget()->show();
    ASSERT_NE(parent.Widget()->windowHandle(), nullptr);
    CControl group("BUTTON");
    ASSERT_TRUE(group.Create("Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect{5, 0, 200, 80}, &parent, 1281));
    std::unique_ptr<CWnd> label = c.make();
    ASSERT_TRUE(label->Create(longText, WS_CHILD | WS_VISIBLE | c.style, CRect{20, 10, 120, 30}, &parent, 1233));
    const QPoint over = label->Widget()->mapTo(parent.Widget(), QPoint(5, 5));
    MouseAt(parent, QEvent::MouseMove, over);
    MouseAt(parent, QEvent::MouseButtonPress, over);
    MouseAt(parent, QEvent::MouseButtonRelease, over);
    const std::string point = "25,15";  // the static's 5,5 in its parent
    if (c.parentHears) {
      EXPECT_EQ(parent.heard, (std::vector<std::string>{"move " + point, "down " + point, "up " + point}));
    } else {
      EXPECT_TRUE(parent.heard.empty());
      EXPECT_EQ(dynamic_cast<HearingStatic&>(*label).ups, 1);
    }
    if (c.style & SS_ENDELLIPSIS) {
      EXPECT_EQ(label->Widget()->toolTip().toStdString(), longText);
      EXPECT_EQ(parent.Widget()->childAt(over), label->Widget()) << "the tip is asked of the window under the mouse";
    }
    label->DestroyWindow();
    group.DestroyWindow();
    parent.DestroyWindow();
  }
}
