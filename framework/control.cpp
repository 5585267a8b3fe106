/*
 * Builds the Qt widget for each control class and answers the control's messages on the control's
 * own thread. CreateWidget picks a widget by class name and connects its signals, so the user's
 * actions reach the parent as WM_COMMAND notifications. DefWindowProc offers each message first to
 * the text handler, then to the handler for the widget's type, and finally to CWnd. The public
 * members only send messages, so their work is done in DefWindowProc. SubclassDlgItem replaces a
 * template's control with a new window that keeps the old one's rectangle, text, style,
 * visibility, font and noted place.
 */
#include "framework/control.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <algorithm>
#include <cstring>

#include "framework/control_kinds.h"
#include "framework/control_place.h"
#include "framework/dialog_keys.h"
#include "framework/list_box.h"

#include "framework/qt_text.h"
#include "framework/static_ctrl.h"
#include "framework/static_label.h"
#include "platform/ascii_case.h"

namespace framework {

namespace {

constexpr uint32_t kEditMultiline = 0x4;
constexpr uint32_t kEditWantReturn = 0x1000;
// The kind of a combo box: a simple one shows its list always, below its field.
constexpr uint32_t kComboTypeMask = 0x3;
constexpr uint32_t kComboSimple = 0x1;
constexpr LRESULT kButtonPushed = 0x4;  // BM_GETSTATE: the button is held down

// Class names match regardless of ASCII case, so "Button" and "BUTTON" make the same widget.
bool IsClass(const std::string& windowClass, const char* name) {
  return platform::EqualsIgnoringAsciiCase(windowClass, name);
}

// The id goes in the low word and the code in the high word: id 1001 with BN_CLICKED (0) gives
// wParam 1001. A control without a parent sends nothing.
void NotifyParent(CControl* control, UINT code) {
  if (CWnd* parent = control->GetParent())
    parent->SendMessage(platform::WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(control->m_hWnd));
}

// A multiline style makes a QTextEdit, which is returned before any signal is connected. Only the
// single-line field below reports its edits.
QWidget* CreateEdit(CControl* control, uint32_t style, const QString& text, QWidget* parent) {
  if (style & kEditMultiline) {
    auto* edit = new QTextEdit(text, parent);
    if (style & kEditWantReturn) KeepDialogKeysFor(edit);
    return edit;
  }
  auto* edit = new QLineEdit(text, parent);
  // Only ASCII digits can be typed, and an empty field stays allowed.
  if (style & ES_NUMBER) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  // textEdited fires for the user's typing only, not for setText. So text the program sets
  // (WM_SETTEXT) sends no EN_CHANGE, and the setText below does not re-enter this handler.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [control, edit, style](const QString& typed) {
    if ((style & ES_UPPERCASE) && typed != typed.toUpper()) {
      // A capital may be longer than its letter (sharp s becomes SS): the cursor goes behind
      // the capitals of what stood before it.
      const int cursor = static_cast<int>(typed.left(edit->cursorPosition()).toUpper().size());
      edit->setText(typed.toUpper());
      edit->setCursorPosition(cursor);
    }
    NotifyParent(control, EN_CHANGE);
  });
  return edit;
}

QWidget* CreateButton(CControl* control, uint32_t style, const QString& text, QWidget* parent) {
  QWidget* widget = nullptr;
  // The bits under BS_TYPEMASK choose the widget. A value not listed gets a push button, whose
  // flag is set only for type value 1.
  switch (style & BS_TYPEMASK) {
    // These four type values all make a check box.
    case 2:
    case 3:
    case 5:
    case 6: widget = new QCheckBox(text, parent); break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: widget = new QRadioButton(text, parent); break;
    case BS_GROUPBOX: {
      // A group box is a frame with a title, transparent to the mouse as a static is: the
      // moves and presses over it are those of the window beneath (its dialog).
      auto* group = new QGroupBox(text, parent);
      // The group box returns early, so it gets no clicked connection.
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      return group;
    }
    case BS_OWNERDRAW: widget = CreateOwnerDrawButtonWidget(control, FromQString(text), parent); break;
    default: widget = CreatePushButtonWidget(FromQString(text), (style & BS_TYPEMASK) == 1, parent);
  }
  // Only widgets that are QAbstractButtons report BN_CLICKED. Qt emits clicked for the user's
  // clicks and for click() (BM_CLICK), but not for setChecked (BM_SETCHECK).
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    QObject::connect(button, &QAbstractButton::clicked, button, [control] { NotifyParent(control, BN_CLICKED); });
  return widget;
}

// A list box tells its parent of the user's selection changes and double presses when it has
// LBS_NOTIFY; a selection the program makes (CListBox::SetCurSel) is not told.
QWidget* CreateListWidget(CControl* control, uint32_t style, QWidget* parent) {
  auto* list = new QListWidget(parent);
  if (style & LBS_NOTIFY) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [control] { NotifyParent(control, LBN_SELCHANGE); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [control] { NotifyParent(control, LBN_DBLCLK); });
  }
  return list;
}

// The text messages every control answers; false for other messages.
bool AnswerTextMessage(CControl* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  QWidget* w = control->Widget();
  switch (message) {
    case WM_SETTEXT: {
      const std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      control->CWnd::SetWindowText(text);
      // StaticLabel is tested before QLabel because it is a QLabel: the order decides which setter
      // runs.
      if (auto* shown = dynamic_cast<StaticLabel*>(w)) shown->SetWholeText(text);
      else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(ToQString(text));
      else if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(ToQString(text));
      else if (auto* edit = qobject_cast<QTextEdit*>(w)) edit->setPlainText(ToQString(text));
      else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(ToQString(text));
      else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(ToQString(text));
      else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) combo->setEditText(ToQString(text));
      if (w) w->update();
      result = 1;
      return true;
    }
    // Reads the widget's live text, so typed text is what is copied.
    case WM_GETTEXT: result = CopyTextOut(ControlText(control), wParam, lParam); return true;
    case WM_GETTEXTLENGTH: result = static_cast<LRESULT>(ControlText(control).size()); return true;
    default: return false;
  }
}

bool AnswerButtonMessage(CControl* control, QAbstractButton* button, UINT message, WPARAM wParam, LRESULT& result) {
  switch (message) {
    case BM_GETCHECK: result = button->isChecked() ? BST_CHECKED : BST_UNCHECKED; return true;
    // Any value other than BST_CHECKED unchecks the button, and the parent is not told.
    case BM_SETCHECK: button->setChecked(wParam == BST_CHECKED); result = 0; return true;
    // A checked button held down answers BST_CHECKED | kButtonPushed, which is 5.
    case BM_GETSTATE: result = (button->isChecked() ? BST_CHECKED : 0) | (button->isDown() ? kButtonPushed : 0); return true;
    case BM_SETSTATE: button->setDown(wParam != 0); button->update(); result = 0; return true;
    case BM_CLICK:
      // A disabled button neither changes nor notifies.
      if (control->IsWindowEnabled()) button->click();
      result = 0;
      return true;
    default: return false;
  }
}

bool AnswerEditMessage(QLineEdit* edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    // A limit of 0 means 32767 characters. Larger values are cut to the largest int.
    case EM_LIMITTEXT: edit->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF))); result = 0; return true;
    case EM_SETSEL: {
      // A start of -1 clears the selection, and an end of -1 selects everything. Otherwise the
      // selection covers end minus start characters: (2, 5) selects three characters from position
      // 2.
      const int start = static_cast<int>(static_cast<intptr_t>(wParam)), end = static_cast<int>(lParam);
      if (start == -1) edit->deselect();
      else if (end == -1) edit->selectAll();
      else edit->setSelection(start, end - start);
      result = 0;
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Copies at most size - 1 bytes and always terminates. The answer is the count without the
// terminator: "Hello" into 4 bytes gives "Hel" and 3. A null buffer or a zero size copies nothing
// and answers 0.
LRESULT CopyTextOut(const std::string& text, WPARAM size, LPARAM buffer) {
  if (!buffer || size == 0) return 0;
  const size_t copied = std::min<size_t>(text.size(), size - 1);
  char* out = reinterpret_cast<char*>(buffer);
  std::memcpy(out, text.data(), copied);
  out[copied] = '\0';
  return static_cast<LRESULT>(copied);
}

// Editable widgets answer with their live contents, and every other window with its stored text.
std::string ControlText(const CWnd* control) {
  QWidget* w = control->Widget();
  if (auto* line = qobject_cast<QLineEdit*>(w)) return FromQString(line->text());
  if (auto* edit = qobject_cast<QTextEdit*>(w)) return FromQString(edit->toPlainText());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQString(combo->currentText());
  return control->GetWindowText();
}

// Style and text are those stored before the widget exists, from Create or the template.
QWidget* CControl::CreateWidget(QWidget* parentWidget) {
  const uint32_t style = GetStyle();
  const QString text = ToQString(GetWindowText());
  if (IsClass(m_class, "BUTTON")) return CreateButton(this, style, text, parentWidget);
  if (IsClass(m_class, "STATIC")) {
    // Static types up to SS_RIGHT get a StaticLabel holding the whole text; other static types get
    // a plain QLabel.
    QLabel* label = (style & SS_TYPEMASK) <= SS_RIGHT ? new StaticLabel(GetWindowText(), style, parentWidget) : new QLabel(text, parentWidget);
    // A label passes on the mouse input it is given, so a static without SS_NOTIFY lets its
    // parent hear the moves over it as well as the presses, and still shows its own tip.
    label->setMouseTracking(!(style & SS_NOTIFY));
    return label;
  }
  if (IsClass(m_class, "EDIT")) return CreateEdit(this, style, text, parentWidget);
  if (IsClass(m_class, "LISTBOX")) return CreateListWidget(this, style, parentWidget);
  if (IsClass(m_class, "COMBOBOX")) return CreateComboWidget(this, style, parentWidget);
  if (IsClass(m_class, "msctls_progress32")) return CreateProgressWidget(parentWidget);
  if (IsClass(m_class, "msctls_trackbar32")) return CreateTrackbarWidget(this, style, parentWidget);
  if (IsClass(m_class, "SysTabControl32")) return CreateTabWidget(this, parentWidget);
  // The lowest style bit chooses a vertical bar.
  if (IsClass(m_class, "SCROLLBAR")) return new QScrollBar((style & 1) ? Qt::Vertical : Qt::Horizontal, parentWidget);
  return new QWidget(parentWidget);
}

// At most one type-specific handler answers, because each is tried only when the widget has its
// type. Unanswered messages fall through to CWnd.
LRESULT CControl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  QWidget* w = Widget();
  if (AnswerTextMessage(this, message, wParam, lParam, result)) return result;
  if (auto* button = qobject_cast<QAbstractButton*>(w); button && AnswerButtonMessage(this, button, message, wParam, result))
    return result;
  if (auto* edit = qobject_cast<QLineEdit*>(w); edit && AnswerEditMessage(edit, message, wParam, lParam, result)) return result;
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && AnswerComboMessage(combo, message, wParam, lParam, result)) return result;
  if (auto* slider = qobject_cast<QSlider*>(w); slider && AnswerTrackbarMessage(slider, message, wParam, lParam, result))
    return result;
  if (auto* bar = qobject_cast<QProgressBar*>(w); bar && AnswerProgressMessage(bar, message, wParam, lParam, result)) return result;
  // The tab strip is recognised by its class name, not by its widget type.
  if (IsClass(m_class, "SysTabControl32") && AnswerTabMessage(w, message, wParam, lParam, result)) return result;
  return CWnd::DefWindowProc(message, wParam, lParam);
}

// Only a drop-down combo is shortened, to its widget's preferred height: a height of 150 with a
// hint of 24 shows 24. A simple combo keeps its full height for its list.
int CControl::ShownHeight(int height) const {
  auto* combo = qobject_cast<QComboBox*>(Widget());
  const bool dropDown = (GetStyle() & kComboTypeMask) != kComboSimple;
  if (!combo || !dropDown) return height;
  return std::min(height, combo->sizeHint().height());
}

void CControl::Click() { SendMessage(BM_CLICK); }

void CControl::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }

// const_cast because SendMessage is not const. The message itself changes nothing.
int CControl::GetCheck() const { return static_cast<int>(const_cast<CControl*>(this)->SendMessage(BM_GETCHECK)); }

void CControl::SetText(const std::string& text) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

// With a handle the text goes through WM_SETTEXT, which updates both the stored text and the
// widget.
void CControl::SetWindowText(const std::string& text) {
  // Before its window exists there is nothing to show it yet: its creation takes the text.
  if (GetSafeHwnd()) SetText(text);
  else CWnd::SetWindowText(text);
}

std::string CControl::GetText() const { return ReadWindowText(*const_cast<CControl*>(this)); }

// The buffer gets room for the terminator: a length of 5 gives 6 bytes. The result is clamped
// between 0 and the length, so a failing or shorter copy shortens the text.
std::string ReadWindowText(CWnd& window) {
  if (!window.m_hWnd) return window.GetWindowText();
  const LRESULT length = window.SendMessage(WM_GETTEXTLENGTH);
  std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
  const LRESULT copied = window.SendMessage(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

// Fails with no parent, no such item, the window itself, or an item that is not a direct child of
// parent.
bool SubclassDlgItem(CWnd& window, UINT id, CWnd* parent) {
  CWnd* control = parent ? parent->GetDlgItem(id) : nullptr;
  if (!control || control == &window || control->GetParent() != parent) return false;
  CRect rect;
  control->GetWindowRect(rect);
  // The old rectangle is in screen coordinates; its corner is moved into parent's client
  // coordinates and its size is kept.
  CPoint origin{rect.left, rect.top};
  parent->ScreenToClient(origin);
  rect = CRect{origin.x, origin.y, origin.x + rect.Width(), origin.y + rect.Height()};
  const std::string text = ControlText(control);
  QWidget* shown = control->Widget();
  // Only a control hidden explicitly stays hidden; otherwise WS_VISIBLE is added.
  const bool hidden = shown && shown->testAttribute(Qt::WA_WState_ExplicitShowHide) && shown->isHidden();
  const uint32_t style = control->GetStyle();
  const std::shared_ptr<CFont> font = control->GetFont();
  const ControlPlace place = NoteControlPlace(shown);
  // Everything used afterwards is read before this point, since the old control's window is gone
  // after it.
  control->DestroyWindow();
  if (!window.Create(text, hidden ? (style & ~WS_VISIBLE) : (style | WS_VISIBLE), rect, parent, id)) return false;
  // The font is set only when the old control had one.
  if (font) window.SetFont(font);
  FollowTabStop(window);
  TakeControlPlace(window.Widget(), place);
  return true;
}

// Only the Tab part of the focus policy is removed, so clicks still give focus. A window with
// WS_TABSTOP or without a widget is left unchanged.
void FollowTabStop(CWnd& window) {
  QWidget* shown = window.Widget();
  if (!shown || (window.GetStyle() & WS_TABSTOP)) return;
  shown->setFocusPolicy(static_cast<Qt::FocusPolicy>(shown->focusPolicy() & ~Qt::TabFocus));
}

}  // namespace framework
