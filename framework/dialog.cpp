#include "framework/dialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPointer>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "framework/control.h"
#include "framework/dialog_controls.h"
#include "framework/dialog_keys.h"
#include "framework/dialog_placement.h"
#include "framework/data_exchange.h"
#include "framework/gdi_objects.h"
#include "framework/message_box.h"
#include "framework/radio_group.h"
#include "framework/resource/resource_module.h"
#include "framework/test_answers.h"

namespace framework {

namespace {

// Shows a dialog; Enter and Escape (and the close button) become OK and Cancel commands.
class DialogWidget : public QDialog {
 public:
  DialogWidget(CWnd* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {}
  void Forget() { m_owner = nullptr; }
  void accept() override {
    if (m_owner) m_owner->SendMessage(platform::WM_COMMAND, IDOK, 0);
  }
  void reject() override {
    if (m_owner) m_owner->SendMessage(platform::WM_COMMAND, IDCANCEL, 0);
  }

 private:
  CWnd* m_owner;
};

// The controls a dialog made from its template, deleted with the dialog's windows.
class DialogControls : public QObject {
 public:
  std::vector<std::unique_ptr<CControl>> controls;
};

}  // namespace

// The loop of a dialog that runs headless.
class HeadlessLoop : public QEventLoop {};

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parentWnd(parent) {}

const MessageMap* CDialog::StaticMap() {
  static const MessageMap map(CWnd::StaticMap(), {});
  return &map;
}

QWidget* CDialog::CreateWidget(QWidget* parentWidget) { return new DialogWidget(this, parentWidget); }

void CDialog::ComputeBaseUnits(const DialogResource& dialog) {
  // The dialog font's average character width over the alphabet and its cell height.
  CFont font;
  if (dialog.fontSize)
    font.CreatePointFont(dialog.fontSize * 10, dialog.fontFace.empty() ? DefaultFaceName() : dialog.fontFace);
  else
    font.CreatePointFont(80, DefaultFaceName());
  QFontMetrics metrics(font.QtFont());
  int alphabetWidth = metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
  m_baseUnits = {(alphabetWidth / 26 + 1) / 2, font.CellHeight()};
}

void CDialog::MapDialogRect(CRect& rect) const {
  rect.left = MulDiv(rect.left, m_baseUnits.cx, 4);
  rect.right = MulDiv(rect.right, m_baseUnits.cx, 4);
  rect.top = MulDiv(rect.top, m_baseUnits.cy, 8);
  rect.bottom = MulDiv(rect.bottom, m_baseUnits.cy, 8);
}

bool CDialog::BuildWindow(CWnd* parent) { return BuildFromTemplate(parent, false); }

bool CDialog::BuildFromTemplate(CWnd* parent, bool child, CPoint origin) {
  auto module = AppResourceModule();
  const DialogResource* dialog = module ? module->FindDialog(m_templateId) : nullptr;
  if (!dialog) return false;
  RouteDialogKeys();
  ComputeBaseUnits(*dialog);
  m_ended = false;
  int x = MulDiv(dialog->x, m_baseUnits.cx, 4), y = MulDiv(dialog->y, m_baseUnits.cy, 8);
  int width = MulDiv(dialog->cx, m_baseUnits.cx, 4), height = MulDiv(dialog->cy, m_baseUnits.cy, 8);
  if (child) {
    x = origin.x;
    y = origin.y;
  }
  m_templatePlaced = !child && (dialog->x != 0 || dialog->y != 0);
  const uint32_t style = child ? ((dialog->style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE)) | WS_CHILD) : (dialog->style & ~(WS_VISIBLE | WS_CHILD));
  if (!Create(dialog->caption, style, CRect{x, y, x + width, y + height}, parent, 0)) return false;
  if (!child) Widget()->setFixedSize(width, height);
  // A page or other dialog inside a window is no stop of Tab's itself: Tab goes to its controls.
  if (child) FollowTabStop(*this);
  auto* owned = new DialogControls();
  owned->setParent(Widget());
  auto font = std::make_shared<CFont>();
  font->CreatePointFont(dialog->fontSize ? dialog->fontSize * 10 : 80, dialog->fontFace.empty() ? DefaultFaceName() : dialog->fontFace);
  for (const DialogControlResource& item : dialog->controls) {
    std::unique_ptr<CControl> control = MakeDialogControl(item.windowClass);
    int cx = MulDiv(item.x, m_baseUnits.cx, 4), cy = MulDiv(item.y, m_baseUnits.cy, 8);
    CRect rect{cx, cy, cx + MulDiv(item.cx, m_baseUnits.cx, 4), cy + MulDiv(item.cy, m_baseUnits.cy, 8)};
    if (!control->Create(item.text, item.style | WS_CHILD, rect, this, static_cast<UINT>(item.id & 0xFFFF))) return false;
    control->SetFont(font);
    // Placed again for its font: a drop-down combo box's field is as high as its font makes it.
    control->MoveWindow(rect, false);
    FollowTabStop(*control);
    if (item.exStyle & WS_EX_ACCEPTFILES) control->DragAcceptFiles(true);
    owned->controls.push_back(std::move(control));
  }
  TieRadioGroups(*this);
  return true;
}

std::string CDialog::AnswerKey() const { return "dlg:" + std::to_string(m_templateId); }

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return !exchange.Failed();
}

bool CDialog::CreateFromTemplate(CWnd* parent) {
  m_ended = false;
  QPointer<QWidget> owner = DialogOwnerWidget(parent ? parent : m_parentWnd);
  if (!BuildWindow(parent ? parent : m_parentWnd)) return false;
  InitDialogOverOwner(owner);
  return true;
}

void CDialog::InitDialogOverOwner(QWidget* owner) {
  const QPointer<QWidget> kept = owner;
  CRect before;
  GetWindowRect(before);
  SendMessage(platform::WM_INITDIALOG);
  CRect after;
  GetWindowRect(after);
  if (!Widget()) return;
  // The template or OnInitDialog placed it: it stays where they put it, still the owner's.
  if (m_templatePlaced || after.TopLeft() != before.TopLeft()) {
    AttachDialogToOwner(Widget(), kept);
    return;
  }
  PlaceDialogOverOwner(Widget(), kept);
}

int CDialog::DoModal() {
  // The mouse belongs to the dialog now, not to a drag behind it.
  if (CWnd::GetCapture()) ReleaseCapture();
  m_ended = false;
  QPointer<QWidget> owner = DialogOwnerWidget(m_parentWnd);
  if (!BuildWindow(m_parentWnd)) return -1;
  // Modal from its first show: a dialog that shows itself as it starts (a progress dialog's
  // OnInitDialog) is on the screen before its loop, whose own show would then make nothing modal,
  // and the windows behind it would take input and ask their questions beside it.
  if (Widget()->windowModality() == Qt::NonModal) Widget()->setWindowModality(Qt::ApplicationModal);
  InitDialogOverOwner(owner);
  const std::string key = AnswerKey();
  std::optional<std::string> answer;
  if (TestAnswers::Active()) {
    TypeScriptedText();
    answer = TestAnswers::Take(key);
  }
  const bool shownToUser = answer && *answer == kShowAnswer;
  if (shownToUser) TestAnswers::ReportShown(key);
  if (TestAnswers::Active() && !shownToUser) {
    if (RunsWhileHeadless()) {
      m_scriptedAnswer = std::move(answer);
      HeadlessLoop loop;
      m_headlessLoop = &loop;
      if (!m_ended) loop.exec();
      m_headlessLoop = nullptr;
      m_scriptedAnswer.reset();
    } else {
      PressAnswer(answer);
    }
    TestAnswers::Report(key, std::to_string(m_result));
  } else {
    // The mouse belongs to the dialog now: a window holding it would take the dialog's clicks.
    ReleaseCapture();
    m_modalRunning = true;
    // Ended already (by OnInitDialog, or by a message handled while it started): its loop would
    // wait for an end that has come and gone.
    if (!m_ended) static_cast<QDialog*>(Widget())->exec();
    m_modalRunning = false;
    if (shownToUser) TestAnswers::ReportAnsweredByUser(key, m_result);
  }
  int result = m_result;
  DestroyWindow();
  return result;
}

void CDialog::PressAnswer(const std::optional<std::string>& answer) {
  int pressed = IDCANCEL;
  if (answer) {
    // "ID ID ... ID": the controls before the last are clicked first (a radio button to
    // choose, say), the last one is pressed.
    std::istringstream ids(*answer);
    std::vector<std::string> words{std::istream_iterator<std::string>(ids), std::istream_iterator<std::string>()};
    try {
      for (size_t i = 0; i + 1 < words.size() && !m_ended; ++i) {
        if (CControl* control = AnswerControl(static_cast<UINT>(std::stoi(words[i])))) control->Click();
      }
      if (!words.empty()) pressed = std::stoi(words.back());
    } catch (const std::exception&) {
      // No control has that name: the dialog is cancelled.
      pressed = IDCANCEL;
    }
  }
  SendMessage(platform::WM_COMMAND, MAKEWPARAM(static_cast<UINT>(pressed), BN_CLICKED), 0);
  if (!m_ended) EndDialog(pressed);
}

void CDialog::TypeScriptedText() {
  const std::string key = "type:" + std::to_string(m_templateId);
  const std::optional<std::string> typed = TestAnswers::Take(key);
  if (!typed || typed->empty()) return;
  const size_t blank = typed->find(' ');
  CControl* control = nullptr;
  try {
    control = AnswerControl(static_cast<UINT>(std::stoi(typed->substr(0, blank))));
  } catch (const std::exception&) {
    // No control has that name: nothing is typed.
  }
  if (control) control->SetText(blank == std::string::npos ? std::string() : typed->substr(blank + 1));
  TestAnswers::Report(key, *typed);
}

void CDialog::PressScriptedAnswer() {
  if (!m_headlessLoop || !m_scriptedAnswer || m_ended) return;
  const std::optional<std::string> answer = std::move(m_scriptedAnswer);
  m_scriptedAnswer.reset();
  PressAnswer(answer);
}

void CDialog::SetBlocksOtherWindows(bool block) {
  if (Widget()) Widget()->setWindowModality(block ? Qt::ApplicationModal : Qt::NonModal);
}

void CDialog::EndDialog(int result) {
  m_ended = true;
  m_result = result;
  if (m_headlessLoop) m_headlessLoop->quit();
  if (m_modalRunning && Widget()) static_cast<QDialog*>(Widget())->done(result);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
  return CWnd::DefWindowProc(message, wParam, lParam);
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return true;
  UINT id = LOWORD(wParam);
  if (id == IDOK) OnOK();
  else if (id == IDCANCEL) OnCancel();
  return true;
}

CControl* CDialog::GetControl(UINT id) const { return dynamic_cast<CControl*>(GetDlgItem(id)); }

// Through the item's messages, so that a window put in a control's place (a label drawn by the
// program) answers as the control did.
std::string CDialog::GetDlgItemText(UINT id) const {
  CWnd* item = GetDlgItem(id);
  return item ? ReadWindowText(*item) : std::string();
}

void CDialog::SetDlgItemText(UINT id, const std::string& text) {
  if (CWnd* item = GetDlgItem(id)) item->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CDialog::CheckDlgButton(UINT id, int check) {
  if (CControl* control = GetControl(id)) control->SetCheck(check);
}

int CDialog::IsDlgButtonChecked(UINT id) const {
  CControl* control = GetControl(id);
  return control ? control->GetCheck() : BST_UNCHECKED;
}

}  // namespace framework
