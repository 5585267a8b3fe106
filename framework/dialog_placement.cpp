#include "framework/dialog_placement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "framework/win_app.h"
#include "framework/wnd.h"

namespace framework {

namespace {

// More dialogs than this on one spot are not looked at: one of them is somewhere already.
constexpr int kMostCascadeSteps = 32;

CRect KeptOnScreen(CRect rect, const CRect& screen) {
  const int width = rect.Width(), height = rect.Height();
  rect.left = std::max(std::min(rect.left, screen.right - width), screen.left);
  rect.top = std::max(std::min(rect.top, screen.bottom - height), screen.top);
  return CRect{rect.left, rect.top, rect.left + width, rect.top + height};
}

bool CornerTaken(const CRect& rect, const std::vector<CPoint>& corners) {
  return std::find(corners.begin(), corners.end(), rect.TopLeft()) != corners.end();
}

CRect ToCRect(const QRect& r) { return CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

bool IsShownDialog(const QWidget* widget) {
  return widget->isWindow() && widget->isVisible() && (widget->windowType() == Qt::Dialog || qobject_cast<const QDialog*>(widget));
}

// The window the last closed dialog gave the keyboard back to. The toolkit hears of an activation
// from the window system only some time later, so a box opened right after another finds no
// active window yet; this one is where the user still is.
QPointer<QWidget>& KeyboardGivenBackTo() {
  static QPointer<QWidget> window;
  return window;
}

// Gives the keyboard back to a dialog's owner when the dialog closes holding it. Window managers
// mostly do so, but not all, and the program's next box must not depend on it: without the owner
// active it would open over the main window, wherever the user was working.
class OwnerActivation : public QObject {
 public:
  OwnerActivation(QWidget* dialog, QWidget* owner) : QObject(dialog), m_owner(owner) { dialog->installEventFilter(this); }
  void SetOwner(QWidget* owner) { m_owner = owner; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide || watched != parent()) return false;
    QWidget* active = QApplication::activeWindow();
    // Another modal dialog that came up meanwhile keeps the keyboard: the window system may not
    // have told the toolkit yet that it has it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_owner) return false;
    if (m_owner && m_owner->isVisible() && (!active || active == watched)) {
      m_owner->activateWindow();
      KeyboardGivenBackTo() = m_owner;
    }
    return false;
  }

 private:
  QPointer<QWidget> m_owner;
};

}  // namespace

CRect DialogRectOverOwner(CSize size, const CRect* owner, const CRect& screen, const std::vector<CPoint>& otherCorners) {
  const CRect over = owner ? *owner : screen;
  const int left = over.left + (over.Width() - size.cx) / 2, top = over.top + (over.Height() - size.cy) / 2;
  const CRect centred = KeptOnScreen(CRect{left, top, left + size.cx, top + size.cy}, screen);
  for (const int direction : {1, -1}) {
    CRect rect = centred;
    for (int step = 0; step < kMostCascadeSteps; ++step) {
      const int offset = direction * step * kDialogCascadeStep;
      rect = KeptOnScreen(CRect{centred.left + offset, centred.top + offset, centred.right + offset, centred.bottom + offset}, screen);
      if (!CornerTaken(rect, otherCorners)) return rect;
    }
  }
  return centred;
}

QWidget* DialogOwnerWidget(CWnd* parent) {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  QWidget* owner = parent && parent->Widget() ? parent->Widget()->window() : nullptr;
  if (!owner) owner = QApplication::activeWindow();
  if (!owner && KeyboardGivenBackTo() && KeyboardGivenBackTo()->isVisible()) owner = KeyboardGivenBackTo();
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    owner = main && main->Widget() ? main->Widget()->window() : nullptr;
  }
  return owner && owner->isVisible() ? owner : nullptr;
}

void AttachDialogToOwner(QWidget* dialog, QWidget* owner) {
  if (!dialog || !owner || !dialog->isWindow() || owner == dialog) return;
  // Headless windows have no window system to stack or activate them.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  dialog->winId();
  owner->winId();
  if (QWindow* shown = dialog->windowHandle()) shown->setTransientParent(owner->windowHandle());
  if (owner->windowFlags() & Qt::WindowStaysOnTopHint) dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // The class has no meta-object of its own, so the toolkit's typed search cannot tell it apart.
  for (QObject* child : dialog->children()) {
    if (auto* activation = dynamic_cast<OwnerActivation*>(child)) {
      activation->SetOwner(owner);
      return;
    }
  }
  new OwnerActivation(dialog, owner);
}

void PlaceDialogOverOwner(QWidget* dialog, QWidget* owner) {
  if (!dialog || !dialog->isWindow() || owner == dialog) return;
  // Headless windows have no screen to be placed on.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  AttachDialogToOwner(dialog, owner);
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  std::vector<CPoint> corners;
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != dialog && IsShownDialog(other)) corners.push_back(ToCRect(other->frameGeometry()).TopLeft());
  const CRect ownerRect = owner ? ToCRect(owner->frameGeometry()) : CRect();
  const CRect rect = DialogRectOverOwner(CSize{dialog->width(), dialog->height()}, owner ? &ownerRect : nullptr,
                                         ToCRect(screen->availableGeometry()), corners);
  dialog->move(rect.left, rect.top);
}

namespace {

void RaiseDialogsOf(QWindow* owner, int depth) {
  if (!owner || depth > kMostCascadeSteps) return;
  for (QWidget* other : QApplication::topLevelWidgets()) {
    QWindow* shown = other->windowHandle();
    if (!other->isVisible() || !shown || shown->transientParent() != owner) continue;
    other->raise();
    RaiseDialogsOf(shown, depth + 1);
  }
}

}  // namespace

void RaiseWithItsDialogs(QWidget* top) {
  if (!top) return;
  top->raise();
  RaiseDialogsOf(top->windowHandle(), 0);
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal != top) {
    modal->raise();
    RaiseDialogsOf(modal->windowHandle(), 0);
  }
}

}  // namespace framework
