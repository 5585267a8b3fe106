/*
 * Checks the shared dialog controls. The question dialog is built from its template and is checked
 * for its caption, question text, icon and width. Its modal results come from an answers file
 * named in TAVORO_TEST_ANSWERS. The label window shortens what it draws by its DT_ ellipsis rule
 * but keeps the whole text, and it repaints fully when given the same text again. The colour label
 * is subclassed onto a template static. Pixel checks paint the expected drawing into a memory
 * context of their own and compare the images.
 */
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/smoothed_ink.h"
#include "app/dialogs/color_label.h"
#include "framework/label_wnd.h"
#include "app/dialogs/question_dlg.h"
#include "framework/control.h"
#include "framework/dc.h"
#include "framework/message_box.h"
#include "framework/sys_colors.h"
#include "framework/test_answers.h"
#include "resources/shared_dialog_ids.h"
#include "support/registry_sandbox.h"

using namespace framework;

namespace {

TEST(QuestionDlg, ShowsItsQuestionWithTheIconAndACaptionOnlyWhenGiven) {
  // Both an empty caption and a real one run, so the window title must equal whatever was given,
  // nothing included.
  for (const char* caption : {"", "Scan for Tracks"}) {
    SCOPED_TRACE(caption);
    CQuestionDlg dialog;
    dialog.m_strQuestion = "Would you like to scan your drives for tracks?";
    dialog.m_strCaption = caption;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    EXPECT_EQ(dialog.GetWindowText(), caption);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_QUESTION_TEXT), dialog.m_strQuestion);
    // The icon control's widget must be a QLabel with a non-null pixmap; a failed cast stops the
    // test before it is dereferenced.
    auto* icon = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_QUESTION_ICON)->Widget());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "the question icon is shown";
    CRect client;
    dialog.GetClientRect(client);
    // 202 by 60 dialog units, mapped through the dialog's font, give the template's width in
    // pixels, and the client area must match it exactly.
    CRect units{0, 0, 202, 60};
    dialog.MapDialogRect(units);
    EXPECT_EQ(client.Width(), units.Width());
    dialog.DestroyWindow();
  }
}

TEST(QuestionDlg, YesIsOkAndNoIsCancel) {
  testsupport::TempFolder folder;
  // Each answer line serves one modal run in turn: the first DoModal returns IDOK and the second
  // IDCANCEL.
  std::ofstream(folder.Path() + "answers") << "dlg:651 1\ndlg:651 2\n";
  setenv("TAVORO_TEST_ANSWERS", (folder.Path() + "answers").c_str(), 1);
  // Reset comes after setenv so the new file is read; the Reset after unsetenv keeps these answers
  // from later tests.
  TestAnswers::Reset();
  CQuestionDlg yes, no;
  EXPECT_EQ(yes.DoModal(), IDOK);
  EXPECT_EQ(no.DoModal(), IDCANCEL);
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
}

// The pixels a label shows for its text, drawn on a window of the size given.
QImage LabelPixels(CLabelWnd& label, CWnd& parent, const std::string& text) {
  label.SetText(text);
  // Grabbing forces a paint, so Surface holds the text just set rather than an earlier drawing.
  label.Widget()->grab();
  (void)parent;
  return label.Surface().copy();
}

TEST(LabelWnd, ShortensWhatItDrawsByItsRuleAndKeepsTheWholeText) {
  CWnd parent;
  ASSERT_TRUE(parent.Create("labels", 0, CRect{0, 0, 300, 100}, nullptr, 0));
  const std::string path = "/home/user/Music/Some Artist/An Album With A Long Name/03 - A Track.mp3";
  struct Case {
    unsigned format;
    const char* name;
  };
  // The path is far wider than the 120-pixel box, so each ellipsis rule has to shorten it.
  for (const Case& c : {Case{DT_END_ELLIPSIS, "end"}, Case{DT_PATH_ELLIPSIS, "path"}}) {
    SCOPED_TRACE(c.name);
    CLabelWnd label(GetSysColor(COLOR_WINDOWTEXT), c.format | DT_SINGLELINE, 400, false, false);
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect{0, 0, 120, 16}, &parent, 1224));
    const QImage shown = LabelPixels(label, parent, path);
    EXPECT_EQ(label.GetText(), path) << "the stored text is not shortened";

    // The same drawing through a context of its own: button face, then the text by the rule.
    QImage expected(shown.size(), QImage::Format_RGB32);
    // The expected image uses what the label was built with: a 400-weight font, window-text ink on
    // the button face, in 120 by 16 pixels.
    CBitmap bitmap;
    CScreenDC screen;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 120, 16));
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect{0, 0, 120, 16}, GetSysColor(COLOR_BTNFACE));
    CFont font;
    font.CreateFont(8, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "MS Sans Serif");
    memory.SelectObject(&font);
    memory.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    memory.SetBkColor(GetSysColor(COLOR_BTNFACE));
    CRect box{0, 0, 120, 16};
    memory.DrawText(path, box, c.format | DT_SINGLELINE);
    EXPECT_EQ(shown, bitmap.Image().convertToFormat(QImage::Format_RGB32));

    // Drawn without the rule, the end of the text would be cut instead.
    CRect whole{0, 0, 120, 16};
    memory.FillSolidRect(whole, GetSysColor(COLOR_BTNFACE));
    // Drawn with DT_SINGLELINE alone, the path is clipped at its end; differing from the shown
    // pixels proves the rule took effect.
    memory.DrawText(path, whole, DT_SINGLELINE);
    EXPECT_NE(shown, bitmap.Image().convertToFormat(QImage::Format_RGB32));
  }
}

TEST(LabelWnd, SettingTheSameTextRepaintsTheWholeWindow) {
  CWnd parent;
  ASSERT_TRUE(parent.Create("labels", 0, CRect{0, 0, 300, 100}, nullptr, 0));
  CLabelWnd label(RGB(0, 0, 255), DT_END_ELLIPSIS | DT_SINGLELINE, 700, false, false);
  ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect{0, 0, 80, 16}, &parent, 1221));
  const QImage first = LabelPixels(label, parent, "Reading Song Properties...");
  // Red stands for stale pixels: if unchanged text skipped the repaint, red would remain and the
  // comparison with first would fail.
  label.Surface().fill(Qt::red);  // what another drawing left
  EXPECT_EQ(LabelPixels(label, parent, "Reading Song Properties..."), first);
}

TEST(ColorLabel, DrawsInItsColourOnTheButtonFaceInPlaceOfATemplatesStatic) {
  CQuestionDlg dialog;
  dialog.m_strQuestion = "Blue text";
  ASSERT_TRUE(dialog.CreateFromTemplate());
  CColorLabel label(RGB(0, 0, 255), 400, false, true);
  // After subclassing, GetDlgItem returns the label object itself for the template's static.
  ASSERT_TRUE(SubclassDlgItem(label, IDC_QUESTION_TEXT, &dialog));
  EXPECT_EQ(dialog.GetDlgItem(IDC_QUESTION_TEXT), &label);
  label.Widget()->grab();
  const QImage& pixels = label.Surface();
  bool blue = false, other = false;
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) {
      // Blended edge pixels between blue and the button-face grey are mapped to the ink, and the
      // mask drops alpha, so only those two colours should remain.
      const QRgb p = testsupport::InkOrPixel(pixels.pixel(x, y), 0x0000FF, 0xC0C0C0) & 0xFFFFFF;
      if (p == 0x0000FF) blue = true;
      else if (p != 0xC0C0C0) other = true;
    }
  EXPECT_TRUE(blue) << "the text is blue";
  EXPECT_FALSE(other) << "on the button face, with no other colour than their mix on the letters' edges";
  dialog.DestroyWindow();
}

}  // namespace
