#include "framework/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/command_ids.h"
#include "framework/dialog_placement.h"
#include "framework/placed_dialog.h"
#include "framework/qt_text.h"
#include "framework/resource/resource_module.h"
#include "framework/test_answers.h"
#include "framework/text_breaks.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
#include "platform/ansi_text.h"

namespace framework {

namespace {

struct BoxButton {
  int answer;
  QMessageBox::StandardButton button;
};

std::vector<BoxButton> ButtonsOf(uint32_t type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default: return {{IDOK, QMessageBox::Ok}};
  }
}

// The widest a box's text grows before the box wraps it, as the toolkit's boxes have it: half
// the screen, at most this. A wider word (a path) is broken too, so the box grows downwards and
// stays on the screen.
constexpr int kWidestBoxLine = 500;

int WidestBoxLine(const QMessageBox& box) {
  const QScreen* screen = box.screen();
  return std::min(screen ? screen->availableGeometry().width() / 2 : kWidestBoxLine, kWidestBoxLine);
}

void ShowTextInBox(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  box.ensurePolished();
  const QString shown = WithBreaksInWideWords(text, WidestBoxLine(box), box.fontMetrics());
  box.setText(shown);
  if (shown == text) return;
  // Text copied out of the box (its text selected) leaves without the marks, so that a path
  // pasted elsewhere is the path.
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &box, [](QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copied = clipboard->text(mode);
    if (copied.contains(kBreakMark)) clipboard->setText(WithoutBreakMarks(copied), mode);
  });
}

// Beside the caption a title bar holds the window's icon and buttons (three on most window
// managers) and their margins.
constexpr int kTitleBarButtonsRoom = 110;

// The window system draws a box's caption in its title bar and shortens one that does not fit
// ("Tavor... Player" over a one-line text): the box is made at least as wide as the caption in a
// title bar's bold letters and the bar's buttons, within the width its text may take.
void LeaveRoomForCaption(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid || caption.isEmpty()) return;
  QFont title = box.font();
  title.setBold(true);
  const int wanted = std::min(QFontMetrics(title).horizontalAdvance(caption) + kTitleBarButtonsRoom, WidestBoxLine(box));
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1, grid->columnCount());
}

std::function<void()>& BoxToolkitStarter() {
  static std::function<void()> starter;
  return starter;
}

bool HasWindowToolkit() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

int ShowBox(const std::string& text, const std::string& caption, uint32_t type, CWnd* owner) {
  if (!HasWindowToolkit() && BoxToolkitStarter()) BoxToolkitStarter()();
  if (!HasWindowToolkit()) {
    // No windows to show it in: the text still reaches the user, in the terminal's UTF-8.
    std::fprintf(stderr, "%s\n", platform::AnsiToUtf8(text).c_str());
    return CancelAnswer(type);
  }
  // A window that holds the mouse (a face button pressed, its release still to come) would take
  // every click meant for the box.
  ReleaseCapture();
  QPointer<QWidget> over = DialogOwnerWidget(owner);
  PlacedOverOwner<QMessageBox> box(over);
  if (type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowTitle(ToQString(caption));
  ShowTextInBox(box, ToQString(text));
  switch (type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::vector<BoxButton> buttons = ButtonsOf(type);
  QMessageBox::StandardButtons all;
  for (auto& b : buttons) all |= b.button;
  box.setStandardButtons(all);
  size_t defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].button);
  LeaveRoomForCaption(box, box.windowTitle());
  int chosen = box.exec();
  for (auto& b : buttons)
    if (b.button == chosen) return b.answer;
  return CancelAnswer(type);
}

// The program's name, as its main window's title shows it.
std::string ProgramCaption() {
  std::string caption;
  if (CWinApp* app = AfxGetApp(); app && !app->m_pszAppName.empty()) caption = app->m_pszAppName;
  else LoadString(AFX_IDS_APP_TITLE, caption);
  return caption;
}

// Shows the box over owner (null: the window a dialog of no owner's goes over), or answers it
// from the test script.
int AskWithBox(const std::string& text, const std::string& caption, uint32_t type, uint32_t stringId, CWnd* owner) {
  if (!TestAnswers::Active()) return ShowBox(text, caption, type, owner);
  std::string key = "box:" + std::to_string(stringId);
  int result = CancelAnswer(type);
  std::optional<std::string> answer = TestAnswers::Take(key);
  if (answer && *answer == kShowAnswer) {
    TestAnswers::ReportShown(key);
    result = ShowBox(text, caption, type, owner);
    TestAnswers::ReportAnsweredByUser(key, result);
    return result;
  }
  if (answer) {
    try {
      result = std::stoi(*answer);
    } catch (const std::exception&) {
      // An answer that is no number cancels, as no button has that name.
    }
  }
  TestAnswers::Report(key, std::to_string(result));
  return result;
}

}  // namespace

void SetBoxToolkitStarter(std::function<void()> starter) { BoxToolkitStarter() = std::move(starter); }

int CancelAnswer(uint32_t type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

int AfxMessageBox(const std::string& text, uint32_t type, uint32_t stringId) {
  return AskWithBox(text, ProgramCaption(), type, stringId, nullptr);
}

int AfxMessageBoxOver(CWnd* owner, const std::string& text, uint32_t type, uint32_t stringId) {
  return AskWithBox(text, ProgramCaption(), type, stringId, owner);
}

int MessageBoxWithCaption(const std::string& text, const std::string& caption, uint32_t type, uint32_t stringId) {
  return AskWithBox(text, caption, type, stringId, nullptr);
}

int AfxMessageBox(uint32_t stringId, uint32_t type) {
  std::string text;
  LoadString(stringId, text);
  return AfxMessageBox(text, type, stringId);
}

int MessageBoxFormatted(uint32_t stringId, uint32_t type, const std::string& arg1, const std::string& arg2) {
  return MessageBoxFormattedOver(nullptr, stringId, type, arg1, arg2);
}

int MessageBoxFormattedOver(CWnd* owner, uint32_t stringId, uint32_t type, const std::string& arg1, const std::string& arg2) {
  return AfxMessageBoxOver(owner, FormatString(stringId, arg1, arg2), type, stringId);
}

}  // namespace framework
