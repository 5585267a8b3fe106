#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "framework/gdi_objects.h"
#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/modal_dialogs.h"
#include "framework/qt_text.h"
#include "framework/test_answers.h"
#include "framework_test_ids.h"
#include "framework_test_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"

using namespace framework;

namespace {

class DialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
};

// Counts its own button's presses and fills its list when it starts.
class TestDialog : public CDialog {
 public:
  TestDialog() : CDialog(IDD_TEST_DIALOG) {}
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CDialog::StaticMap(), {MapCommand<TestDialog>(IDC_OTHER, &TestDialog::OnOther)});
    return &map;
  }
  bool OnInitDialog() override {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST)->Widget());
    list->addItems({"first", "second", "third"});
    list->setCurrentRow(1);  // the preselection
    SetDlgItemText(IDC_NAME, "Track");
    initialised = true;
    return true;
  }
  void OnOther() { ++others; }
  void OnOK() override {
    name = GetDlgItemText(IDC_NAME);
    selectedRow = qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST)->Widget())->currentRow();
    CDialog::OnOK();
  }
  bool initialised = false;
  int others = 0;
  int selectedRow = -1;
  std::string name;
};

}  // namespace

TEST_F(DialogTest, ControlsLieAtTheRectanglesTheirDialogUnitsGiveForTheDialogFont) {
  // The base units of 8-point Liberation Sans at 96 pixels per inch, measured here from the
  // font itself: average width of the alphabet and the cell height.
  QFont font("Liberation Sans");
  font.setPixelSize(11);
  font.setStyleStrategy(framework::kContextTextStrategy);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  QFontMetrics metrics(font);
  int baseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  int baseY = metrics.height();
  auto px = [&](int du, bool vertical) { return MulDiv(du, vertical ? baseY : baseX, vertical ? 8 : 4); };

  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateFromTemplate());
  EXPECT_TRUE(dialog.initialised);
  EXPECT_EQ(dialog.BaseUnits(), (CSize{baseX, baseY}));
  CRect client;
  dialog.GetClientRect(client);
  EXPECT_EQ(client.Width(), px(200, false));
  EXPECT_EQ(client.Height(), px(120, true));
  EXPECT_EQ(dialog.GetWindowText(), "Test Dialog");

  struct Expected {
    UINT id;
    int x, y, cx, cy;
    const char* qtClass;
  };
  const Expected table[] = {
      {IDC_NAME, 40, 7, 153, 14, "QLineEdit"},       {IDC_REMEMBER, 7, 28, 80, 10, "QCheckBox"},
      {IDC_LIST, 7, 42, 120, 50, "QListWidget"},     {IDC_CHOICE, 133, 42, 60, 40, "QComboBox"},
      {IDOK, 37, 99, 50, 14, "QPushButton"},         {IDCANCEL, 93, 99, 50, 14, "QPushButton"},
      {IDC_OTHER, 149, 99, 44, 14, "QPushButton"},
  };
  for (const Expected& e : table) {
    CWnd* control = dialog.GetDlgItem(e.id);
    ASSERT_TRUE(control) << e.id;
    EXPECT_EQ(control->GetDlgCtrlID(), e.id);
    EXPECT_STREQ(control->Widget()->metaObject()->className(), e.qtClass) << e.id;
    QRect geometry = control->Widget()->geometry();
    EXPECT_EQ(geometry.x(), px(e.x, false)) << e.id;
    EXPECT_EQ(geometry.y(), px(e.y, true)) << e.id;
    EXPECT_EQ(geometry.width(), px(e.cx, false)) << e.id;
    // A drop-down combo box shows its one-line field; the rest of its height is its list's.
    if (auto* combo = qobject_cast<QComboBox*>(control->Widget())) {
      EXPECT_EQ(geometry.height(), combo->sizeHint().height()) << e.id;
      EXPECT_LT(geometry.height(), px(e.cy, true)) << e.id;
    } else {
      EXPECT_EQ(geometry.height(), px(e.cy, true)) << e.id;
    }
  }
  EXPECT_FALSE(dialog.GetDlgItem(4242));
  EXPECT_EQ(dialog.GetDlgItemText(IDC_NAME), "Track");
  dialog.CheckDlgButton(IDC_REMEMBER, BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_REMEMBER), BST_CHECKED);
  EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK)->Widget())->isDefault());
  // A click on a button is its command to the dialog.
  qobject_cast<QPushButton*>(dialog.GetDlgItem(IDC_OTHER)->Widget())->click();
  EXPECT_EQ(dialog.others, 1);
  dialog.DestroyWindow();
}

TEST_F(DialogTest, HeadlessModalDialogsPressTheAnsweredControl) {
  testsupport::TempFolder folder;
  std::string script = folder.Path() + "answers";
  std::ofstream(script) << "dlg:310 1010\ndlg:310 1\n";
  setenv("TAVORO_TEST_ANSWERS", script.c_str(), 1);
  TestAnswers::Reset();
  testing::internal::CaptureStderr();
  {
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDC_OTHER);  // its handler ran and did not end it: ends with the id
    EXPECT_EQ(dialog.others, 1);
  }
  {
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.name, "Track");
    EXPECT_EQ(dialog.selectedRow, 1);  // the list box keeps its preselection
  }
  {
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // none left
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "answer dlg:310 1010\nanswer dlg:310 1\nanswer dlg:310 2\n");
  CDialog missing(9999);
  EXPECT_EQ(missing.DoModal(), -1);
}

// Ends itself as it starts, as a dialog that finds it has nothing to ask does.
class SelfEndingDialog : public CDialog {
 public:
  SelfEndingDialog() : CDialog(IDD_TEST_DIALOG) {}
  bool OnInitDialog() override {
    EndDialog(IDC_OTHER);
    return true;
  }
};

TEST_F(DialogTest, AModalDialogEndedBeforeItsLoopStartsReturnsWithoutWaiting) {
  SelfEndingDialog dialog;
  // Should its loop run all the same, this ends it: the fault shows as the wrong result, not a hang.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [&dialog] { dialog.EndDialog(-7); });
  rescue.start(10000);
  EXPECT_EQ(dialog.DoModal(), IDC_OTHER);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// Shows itself as it starts, as a progress dialog does, before its modal loop runs.
class SelfShowingDialog : public CDialog {
 public:
  SelfShowingDialog() : CDialog(IDD_TEST_DIALOG) {}
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    ShowWindow(SW_SHOW);
    return true;
  }
};

TEST_F(DialogTest, ADialogThatShowsItselfAsItStartsIsModalAllTheSame) {
  SelfShowingDialog dialog;
  bool modalSeen = false, blocksOthers = false;
  QTimer look;
  look.setSingleShot(true);
  QObject::connect(&look, &QTimer::timeout, [&] {
    modalSeen = ModalDialogShown();
    blocksOthers = QApplication::activeModalWidget() == dialog.Widget() && dialog.Widget()->isModal();
    dialog.EndDialog(IDOK);
  });
  look.start(0);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(modalSeen) << "the program saw no modal dialog while it was up";
  EXPECT_TRUE(blocksOthers) << "the windows behind it still took input";
}

TEST_F(DialogTest, HeadlessModalDialogsTypeTheScriptedTextBeforeThePress) {
  testsupport::TempFolder folder;
  const std::string script = folder.Path() + "answers";
  // Typed text runs to the end of its line, blanks and all; an empty answer types nothing, and so
  // does one that names no control.
  std::ofstream(script) << "type:310 " << IDC_NAME << " Best of: Live \ndlg:310 1\ntype:310\ndlg:310 1\n"
                        << "type:310 name Other\ndlg:310 1\n";
  setenv("TAVORO_TEST_ANSWERS", script.c_str(), 1);
  TestAnswers::Reset();
  testing::internal::CaptureStderr();
  for (const char* expected : {"Best of: Live ", "Track", "Track"}) {
    SCOPED_TRACE(expected);
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.name, expected);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "answer type:310 " + std::to_string(IDC_NAME) +
                                                        " Best of: Live \nanswer dlg:310 1\nanswer dlg:310 1\n"
                                                        "answer type:310 name Other\nanswer dlg:310 1\n");
}

// A program that sets a control's text through the window it got from GetDlgItem, as a dialog
// renames its button once its work is done, sees the new text on the screen and reads it back.
TEST_F(DialogTest, TextSetOnAControlsWindowShowsInTheControl) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateFromTemplate(nullptr));
  struct Case {
    UINT id;
    const char* text;
  };
  for (const Case& c : {Case{IDC_OTHER, "OK"}, Case{IDC_REMEMBER, "Keep für später"}, Case{IDC_NAME, "Καλημέρα"}}) {
    SCOPED_TRACE(c.text);
    CWnd* control = dialog.GetDlgItem(c.id);
    ASSERT_NE(control, nullptr);
    control->SetWindowText(c.text);
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(control->Widget())) shown = button->text();
    else if (auto* line = qobject_cast<QLineEdit*>(control->Widget())) shown = line->text();
    EXPECT_EQ(FromQString(shown), c.text);
    EXPECT_EQ(ReadWindowText(*control), c.text);
    EXPECT_EQ(dialog.GetDlgItemText(c.id), c.text);
  }
  dialog.DestroyWindow();
}
