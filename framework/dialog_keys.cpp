/*
 * Installs one application-wide event filter that catches key presses where they first arrive and
 * turns Enter, Escape and Ctrl+Tab or Ctrl+Page keys into dialog actions. The filter finds the top
 * CDialog above the widget and lets its TranslateQtKey take the key first. If that declines, the
 * filter presses a button, sends IDCANCEL, or turns a property sheet's page. Widgets marked with
 * KeepDialogKeysFor keep Enter and Escape but not the page keys.
 */
#include "framework/dialog_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "framework/control.h"
#include "framework/input_prefilter.h"
#include "framework/message_box.h"
#include "framework/property_sheet.h"
#include "platform/ascii_case.h"

namespace framework {

namespace {

constexpr char kKeepsKeysProperty[] = "tavoroKeepsDialogKeys";
// Compared with a button's style masked by BS_TYPEMASK.
constexpr uint32_t kDefPushButton = 0x1;
constexpr uint32_t kPushButton = 0x0;

// False for a null window, one without a widget, or a hidden or disabled widget.
bool CanPress(const CWnd* window) { return window && window->Widget() && window->Widget()->isVisible() && window->Widget()->isEnabled(); }

bool IsPushButton(const CWnd* window) {
  const auto* control = dynamic_cast<const CControl*>(window);
  if (!control || !platform::EqualsIgnoringAsciiCase(control->WindowClass(), "BUTTON")) return false;
  const uint32_t kind = control->GetStyle() & BS_TYPEMASK;
  // Owner-drawn buttons count as push buttons too.
  return kind == kPushButton || kind == kDefPushButton || kind == BS_OWNERDRAW;
}

// The first default push button the user can press, searched through the children in the order
// they were made (a sheet's own buttons come before its pages).
CControl* DefaultButton(const CWnd& window) {
  for (CWnd* child : window.Children()) {
    auto* control = dynamic_cast<CControl*>(child);
    if (control && IsPushButton(control) && (control->GetStyle() & BS_TYPEMASK) == kDefPushButton && CanPress(control)) return control;
    // Depth first: a child's descendants are searched before its later siblings.
    if (CControl* inner = DefaultButton(*child)) return inner;
  }
  return nullptr;
}

CDialog* TopDialogOf(QWidget* widget) {
  CWnd* window = WindowOfWidget(widget);
  while (window && window->GetParent()) window = window->GetParent();
  return dynamic_cast<CDialog*>(window);
}

bool IsRunningModal(const CDialog& dialog) { return dialog.Widget() && dialog.Widget()->isModal(); }

// Order: the focused push button, then the default button, then a pressable IDOK control. A bare
// IDOK command is sent only when no IDOK item exists and the dialog is modal, so an IDOK that
// exists but cannot be pressed leaves Enter doing nothing.
void PressEnter(CDialog& dialog, QWidget* focus) {
  if (CWnd* focused = WindowOfWidget(focus); focused && focused->Widget() == focus && IsPushButton(focused) && CanPress(focused))
    return static_cast<CControl*>(focused)->Click();
  if (CControl* button = DefaultButton(dialog)) return button->Click();
  CWnd* ok = dialog.GetDlgItem(IDOK);
  if (auto* control = dynamic_cast<CControl*>(ok); control && CanPress(control)) return control->Click();
  if (!ok && IsRunningModal(dialog)) dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void PressEscape(CDialog& dialog) {
  CWnd* cancel = dialog.GetDlgItem(IDCANCEL);
  // A modeless sheet hides its buttons and still ends with Escape, as a modal one does.
  const bool sheet = dynamic_cast<CPropertySheet*>(&dialog) != nullptr;
  // A modeless dialog that is no sheet answers Escape only through a visible, enabled Cancel
  // button.
  if (!IsRunningModal(dialog) && !sheet && !CanPress(cancel)) return;
  // A disabled Cancel blocks Escape even in a modal dialog.
  if (cancel && !cancel->IsWindowEnabled()) return;
  dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), cancel ? reinterpret_cast<LPARAM>(cancel->m_hWnd) : 0);
}

void TurnPage(CPropertySheet& sheet, int step) {
  const int count = sheet.GetPageCount();
  if (count < 2) return;
  // Wraps both ways: with 3 pages, active 0 and step -1, (-1 % 3 + 3) % 3 gives 2, the last page.
  const int next = ((sheet.GetActiveIndex() + step) % count + count) % count;
  if (!sheet.SetActivePage(next)) return;
  // The focus leaves the page that was hidden for the strip, as a click on a tab leaves it.
  if (CWnd* tabs = sheet.GetTabControl()) tabs->SetFocus();
}

class DialogKeys : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A key is looked at where it first arrives: at the focus, not again on its way to the parents.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget, only a window itself handles the key.
    if (focus ? widget != focus : !widget->isWindow()) return false;
    // An open popup keeps its keys.
    if (QApplication::activePopupWidget()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, so it is stripped for Enter to count as Return.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
    const bool escape = key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const bool turn = control && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_PageDown ||
                                  key->key() == Qt::Key_PageUp);
    if (!enter && !escape && !turn) return false;
    if ((enter || escape) && widget->property(kKeepsKeysProperty).toBool()) return false;
    CDialog* dialog = TopDialogOf(widget);
    if (!dialog) return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Shift+Tab arrives as Backtab and is passed on as Tab with shift set.
    if (dialog->TranslateQtKey(key->key() == Qt::Key_Backtab ? Qt::Key_Tab : key->key(), control, shift, modifiers & Qt::AltModifier))
      return true;
    if (turn) {
      auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
      if (!sheet) return false;
      const bool back = shift || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_PageUp;
      TurnPage(*sheet, back ? -1 : 1);
      return true;
    }
    // Without a focus widget, the watched window stands in for it.
    if (enter) PressEnter(*dialog, focus ? focus : widget);
    else PressEscape(*dialog);
    return true;
  }
};

}  // namespace

void RouteDialogKeys() {
  // Installed once; later calls return early. It is parented to the application, so it is deleted
  // with it.
  static QObject* filter = nullptr;  // user-interface thread only
  if (filter || !QCoreApplication::instance()) return;
  filter = new DialogKeys();
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

void KeepDialogKeysFor(QWidget* widget) {
  if (widget) widget->setProperty(kKeepsKeysProperty, true);
}

}  // namespace framework
