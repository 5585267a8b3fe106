/*
 * Backs owner-drawn buttons with a Qt widget that paints from the control's persistent image. On
 * each paint the widget works out the owner-draw state and decides whether the whole button or
 * only its focus mark must be drawn again. It then asks the parent through WM_DRAWITEM, falling
 * back to CButton::DrawItem when the parent answers 0. The last drawn state and text are kept, so
 * an unchanged repaint only copies the image.
 */
#include "framework/button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include "framework/control_kinds.h"
#include "framework/dc.h"
#include "framework/qt_text.h"

namespace framework {

// Draws nothing, so a button whose parent does not draw it keeps its image as it was.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

namespace {

// Shows the button's persistent image; the image is drawn anew when the button's state
// changes, and only its focus mark when nothing but the focus changed.
class OwnerDrawButtonWidget : public QAbstractButton {
 public:
  OwnerDrawButtonWidget(CControl* control, QWidget* parent) : QAbstractButton(parent), m_control(control) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage& surface = m_control->Surface();
    // A resized widget gets a fresh image, at least 1 by 1 even at zero size, and the old drawing
    // is lost, so everything is drawn again.
    if (surface.width() != width() || surface.height() != height()) {
      surface = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
      m_drawn = false;
    }
    // Example: a pressed, focused, enabled button gets ODS_SELECTED | ODS_FOCUS, 0x11.
    const UINT state = (isDown() ? ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0);
    const bool text = m_control->GetWindowText() != m_drawnText;
    // A whole redraw happens when nothing is drawn yet, the text changed or a bit other than focus
    // changed. When only focus changed, an ODA_FOCUS draw toggles the focus rectangle in the kept
    // image.
    if (!m_drawn || text || (state & ~ODS_FOCUS) != (m_state & ~ODS_FOCUS)) Draw(ODA_DRAWENTIRE, state);
    else if (state != m_state) Draw(ODA_FOCUS, state);
    QPainter(this).drawImage(0, 0, surface);
  }
  void focusInEvent(QFocusEvent* e) override {
    QAbstractButton::focusInEvent(e);
    // A repaint lets paintEvent see the new focus bit and draw or remove the focus mark.
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QAbstractButton::focusOutEvent(e);
    update();
  }
  void changeEvent(QEvent* e) override {
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
  }

 private:
  void Draw(UINT action, UINT state) {
    // The owner draws with the button's font, as the window system selects it before it asks.
    const std::shared_ptr<CFont> font = m_control->GetFont();
    CPaintDC dc(m_control);
    if (font) dc.SelectObject(font.get());
    DRAWITEMSTRUCT item;
    item.CtlID = m_control->GetDlgCtrlID();
    item.itemAction = action;
    item.itemState = state;
    item.hwndItem = m_control->m_hWnd;
    item.hDC = &dc;
    item.rcItem = CRect{0, 0, width(), height()};
    CWnd* parent = m_control->GetParent();
    // A parent that draws the item answers non-zero. With no parent or an answer of 0, the
    // control's own DrawItem runs, if it is a CButton.
    const bool parentDrew = parent && parent->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)) != 0;
    if (!parentDrew) {
      if (auto* button = dynamic_cast<CButton*>(m_control)) button->DrawItem(&item);
    }
    // Remembered so that the next paint can tell a focus-only change from one that needs a full
    // draw.
    m_drawn = true;
    m_state = state;
    m_drawnText = m_control->GetWindowText();
  }

  CControl* m_control;
  bool m_drawn = false;
  UINT m_state = 0;
  std::string m_drawnText;
};

}  // namespace

QWidget* CreateOwnerDrawButtonWidget(CControl* control, const std::string& text, QWidget* parent) {
  auto* button = new OwnerDrawButtonWidget(control, parent);
  button->setText(ToQString(text));
  return button;
}

}  // namespace framework
