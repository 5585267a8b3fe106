// Texts longer than their room, laid out as the user sees them: a word wider than a static (a
// path without blanks) wraps after its '/'s, or anywhere where a part is wider still, so every
// character shows; a path static shortens the folders and keeps the file name; a message box
// grows to hold such a path and stays on the screen; an end-ellipsis static ends what does not
// fit in "..." and tips the whole text. The program reads every text back as it
// set it.
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/qt_text.h"
#include "framework_test_ids.h"
#include "framework_test_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/label_lines.h"

using namespace framework;

namespace {

// Ten letters, no blank: a word of them is far wider than any of the test dialog's statics.
std::string GreekRun(int times) {
  std::string run;
  for (int i = 0; i < times; ++i) run += "Κατάλογος_";
  return run;
}

// The folders of the long paths, each narrower than every static here.
const std::string kFolders = "/tmp/su/t3/home/lists/";
// A file name of 251 bytes, near the longest the file system takes.
const std::string kLongName = GreekRun(13) + ".mp3";

QLabel* LabelOf(const CDialog& dialog, UINT id) { return qobject_cast<QLabel*>(dialog.GetDlgItem(id)->Widget()); }

// Whether the text breaks inside a folder's name, which fits a line: each line but the last ends
// with a '/' or inside the long file name that starts at nameStart.
bool BreaksInsideAFolder(const std::vector<QString>& lines, qsizetype nameStart) {
  qsizetype end = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    end += lines[i].size();
    if (end < nameStart && !lines[i].endsWith('/')) return true;
  }
  return false;
}

class LongTextDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dialog.CreateFromTemplate());
    m_dialog.ShowWindow(SW_SHOW);
  }
  void TearDown() override { m_dialog.DestroyWindow(); }
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
  CDialog m_dialog{IDD_LONG_TEXT_DIALOG};
};

TEST_F(LongTextDialogTest, AWrappingStaticShowsAWordWiderThanItWholeAndHandsTheTextBackAsSet) {
  struct Case {
    const char* name;
    std::string text;
    qsizetype nameStart;  // where the long file name starts in the text; -1: none
  };
  const std::string sentence = "The file " + kFolders + GreekRun(4) + ".qsl cannot be found.";
  const Case cases[] = {
      {"a path, its file name wider than the static", kFolders + GreekRun(6) + ".qsl", static_cast<qsizetype>(kFolders.size())},
      {"a name with neither blank nor '/'", GreekRun(5), -1},
      {"a sentence around a long path", sentence, -1},
  };
  for (UINT id : {IDC_WRAP_LEFT, IDC_WRAP_CENTER, IDC_WRAP_RIGHT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(id) + ": " + c.name);
      m_dialog.SetDlgItemText(id, c.text);
      EXPECT_EQ(m_dialog.GetDlgItemText(id), c.text);
      QLabel* label = LabelOf(m_dialog, id);
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(testsupport::InkInsideRoom(*label));
      const std::vector<QString> lines = testsupport::LaidOutLines(*label);
      EXPECT_EQ(testsupport::JoinedLines(lines).toStdString(), c.text) << "every character is on a line, nothing else but zero-width spaces";
      if (c.nameStart >= 0) {
        EXPECT_FALSE(BreaksInsideAFolder(lines, ToQString(c.text.substr(0, c.nameStart)).size()));
      }
    }
  }
}

TEST_F(LongTextDialogTest, AWrappingStaticShowsATextOfWordsThatFitAsItStands) {
  const std::string text = "Words that fit the static break at their blanks, as they always did.";
  m_dialog.SetDlgItemText(IDC_WRAP_LEFT, text);
  QLabel* label = LabelOf(m_dialog, IDC_WRAP_LEFT);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), ToQString(text));
  EXPECT_GT(testsupport::LaidOutLines(*label).size(), 1u);
}

// A static whose size changes lays its text out again for its new width.
TEST_F(LongTextDialogTest, AWrappingStaticMadeNarrowerBreaksItsTextAgain) {
  const std::string text = kFolders + GreekRun(3);
  m_dialog.SetDlgItemText(IDC_WRAP_LEFT, text);
  CWnd* item = m_dialog.GetDlgItem(IDC_WRAP_LEFT);
  CRect place;
  item->GetWindowRect(place);
  CPoint origin{place.left, place.top};
  m_dialog.ScreenToClient(origin);
  item->MoveWindow(origin.x, origin.y, place.Width() / 2, place.Height());
  QLabel* label = LabelOf(m_dialog, IDC_WRAP_LEFT);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(testsupport::InkInsideRoom(*label));
  EXPECT_EQ(m_dialog.GetDlgItemText(IDC_WRAP_LEFT), text);
}

TEST_F(LongTextDialogTest, APathStaticKeepsTheFileNameAndShortensTheFoldersWhenThePathDoesNotFit) {
  struct Case {
    UINT id;
    std::string path;
    bool shortened;
  };
  const std::string deep = "/home/user/" + GreekRun(2) + "/" + GreekRun(2) + "/" + GreekRun(2) + "/";
  const Case cases[] = {
      {IDC_PATH_LINE, "/home/user/lists/party.qsl", false},
      {IDC_PATH_LINE, deep + "party.qsl", true},
      {IDC_PATH_LINES, deep + "party.qsl", false},
      {IDC_PATH_LINES, deep + GreekRun(8) + "/" + GreekRun(2) + ".qsl", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + ": " + c.path);
    m_dialog.SetDlgItemText(c.id, c.path);
    EXPECT_EQ(m_dialog.GetDlgItemText(c.id), c.path);
    QLabel* label = LabelOf(m_dialog, c.id);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(testsupport::InkInsideRoom(*label));
    const QString shown = testsupport::JoinedLines(testsupport::LaidOutLines(*label));
    const QString whole = ToQString(c.path);
    const QString name = whole.mid(whole.lastIndexOf('/'));
    if (!c.shortened) {
      EXPECT_EQ(shown.toStdString(), whole.toStdString());
      EXPECT_TRUE(label->toolTip().isEmpty());
      continue;
    }
    EXPECT_TRUE(shown.endsWith("..." + name)) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.left(shown.indexOf("...")))) << "the start of the path shows: " << shown.toStdString();
    EXPECT_EQ(label->toolTip(), whole) << "the whole path is the tip";
  }
}

TEST_F(LongTextDialogTest, AnEndEllipsisStaticShowsWhatFitsItsLinesAndTipsTheWholeText) {
  struct Case {
    std::string text;
    bool shortened;
  };
  const std::string emoji = "\xF0\x9F\x8E\xB5";  // U+1F3B5, a surrogate pair in the label
  const Case cases[] = {
      {"Song: \"" + GreekRun(2) + "\"", false},
      {"Song: \"" + GreekRun(3) + " Песня " + GreekRun(1) + "\"", false},  // two lines
      {"Song: \"" + GreekRun(12) + " " + emoji + emoji + " Песня про " + GreekRun(12) + "\"", true},
      {"Song: \"" + GreekRun(30) + "\"", true},  // one word, wider than both lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_dialog.SetDlgItemText(IDC_END_LINES, c.text);
    EXPECT_EQ(m_dialog.GetDlgItemText(IDC_END_LINES), c.text);
    QLabel* label = LabelOf(m_dialog, IDC_END_LINES);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(testsupport::InkInsideRoom(*label));
    const QString shown = testsupport::JoinedLines(testsupport::LaidOutLines(*label));
    const QString whole = ToQString(c.text);
    if (!c.shortened) {
      EXPECT_EQ(shown.toStdString(), whole.toStdString());
      EXPECT_TRUE(label->toolTip().isEmpty());
      continue;
    }
    ASSERT_TRUE(shown.endsWith("...")) << shown.toStdString();
    const QString kept = shown.chopped(3);
    EXPECT_TRUE(whole.startsWith(kept)) << shown.toStdString();
    EXPECT_GT(kept.size(), whole.size() / 4) << "the room is used: " << shown.toStdString();
    EXPECT_FALSE(kept.back().isHighSurrogate()) << "no character is cut in two";
    EXPECT_EQ(label->toolTip(), whole) << "the whole text is the tip";
  }
}

// Reads the box that is open when it is on the screen, then closes it.
class BoxReader {
 public:
  explicit BoxReader(std::function<void(QMessageBox&)> read) : m_read(std::move(read)) {
    m_look.setInterval(10);
    QObject::connect(&m_look, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box && box->isVisible()) {
        m_read(*box);
        m_read = [](QMessageBox&) {};
        box->done(QMessageBox::Ok);
        m_look.stop();
      } else if (m_deadline.hasExpired()) {
        ADD_FAILURE() << "no box came up";
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
        m_look.stop();
      }
    });
    m_look.start();
  }

 private:
  std::function<void(QMessageBox&)> m_read;
  QTimer m_look;
  QDeadlineTimer m_deadline{20000};
};

// The box's text label: the one of its labels that shows text.
QLabel* BoxTextLabel(QMessageBox& box) {
  for (QLabel* label : box.findChildren<QLabel*>())
    if (!label->text().isEmpty()) return label;
  return nullptr;
}

TEST(LongTextBoxes, ABoxGrowsToShowALongPathWholeOnTheScreenAndItsTextCopiesWithoutBreakMarks) {
  std::string deep = "/tmp";
  for (int i = 0; i < 4; ++i) deep += "/" + GreekRun(12);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"the longest name", "The file " + kFolders + kLongName + " cannot be found. "},
      {"a path of a thousand bytes", "The file " + deep + "/" + kLongName + " cannot be found. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool read = false;
    BoxReader reader([&](QMessageBox& box) {
      read = true;
      const QRect screen = box.screen()->availableGeometry();
      EXPECT_TRUE(screen.contains(box.frameGeometry())) << "the box is on the screen";
      QLabel* label = BoxTextLabel(box);
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(testsupport::InkInsideRoom(*label));
      EXPECT_EQ(testsupport::JoinedLines(testsupport::LaidOutLines(*label)).toStdString(), c.text);
      // The text selected and copied, as the user copies a path to paste it elsewhere.
      label->setSelection(0, static_cast<int>(label->text().size()));
      QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
      QApplication::sendEvent(label, &copy);
      EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.text);
    });
    EXPECT_EQ(AfxMessageBox(c.text, MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_TRUE(read);
  }
}

// A window manager draws the caption beside the title bar's icon and buttons, and shortens one
// that does not fit ("Tavor... Player"): a box of a short text is still as wide as its caption
// in a title bar's bold letters and an icon and three buttons of 16 pixels, each with a margin.
TEST(LongTextBoxes, AShortTextsBoxLeavesRoomForItsCaption) {
  const std::string caption = "Tavoro MusicPlayer";
  bool read = false;
  BoxReader reader([&](QMessageBox& box) {
    read = true;
    EXPECT_TRUE(box.screen()->availableGeometry().contains(box.frameGeometry())) << "the box is on the screen";
    QFont title = box.font();
    title.setBold(true);
    const int needed = QFontMetrics(title).horizontalAdvance(QString::fromStdString(caption)) + 4 * (16 + 4);
    EXPECT_GE(box.width(), needed);
  });
  EXPECT_EQ(MessageBoxWithCaption("Disc write test completed", caption, MB_OK, 0), IDOK);
  EXPECT_TRUE(read);
}

}  // namespace
