/*
 * Gives common controls their shared machinery on top of CControl. Call goes straight to
 * WindowProc on the creating thread and through platform::SendMessage from any other. It also
 * provides notifications to the parent, two scroll bars laid over the widget, an in-place line
 * editor for renaming labels, and helpers for drawing focus frames and drag images. CreateWidget
 * installs one event filter that turns wheel, focus and resize events into OnWheel, repaints and
 * scroll bar layout. The same filter ends the label editor on Enter, Escape or loss of focus. On
 * WM_DESTROY the control cancels the editor, detaches the filter and drops the bar pointers, then
 * passes the message to CControl.
 */
#include "framework/common_ctrl.h"

#include "framework/control_place.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cassert>
#include <cstdio>

#include "framework/dc.h"
#include "framework/dialog_keys.h"
#include "framework/image_list.h"
#include "framework/sys_colors.h"
#include "framework/qt_text.h"
#include <cstring>
#include "platform/message_queue.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace framework {

namespace {

// A label edit box is never narrower than this; its text is followed by this much room for the
// box's frame, its margins and the cursor, in pixels.
constexpr int kLeastLabelEditorWidth = 40;
constexpr int kLabelEditorSlack = 12;

}  // namespace

// Wheel, focus and editor keys of a common control's widgets.
class CommonCtrlEvents : public QObject {
 public:
  explicit CommonCtrlEvents(CCommonCtrl* owner) : m_owner(owner) {}
  // Cuts the link to the control, so events arriving after WM_DESTROY do nothing.
  void Forget() { m_owner = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_owner) return false;
    // Editor events come first: Enter and Return commit, Escape cancels, and those keys are
    // consumed. Losing focus commits, but the event still goes on.
    if (watched == m_owner->m_editor) {
      if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
          m_owner->EndLabelEditor(key == Qt::Key_Escape);
          return true;
        }
      } else if (event->type() == QEvent::FocusOut) {
        m_owner->EndLabelEditor(false);
      }
      return false;
    }
    switch (event->type()) {
      case QEvent::Wheel: {
        // Wheel deltas come in 120ths of a notch. A smaller delta, such as 40, gives 0 steps; the
        // event is still swallowed and nothing scrolls.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (steps != 0) m_owner->OnWheel(steps);
        return true;
      }
      case QEvent::FocusIn:
      // Repaints so the focus drawing follows; the event still reaches the widget.
      case QEvent::FocusOut: m_owner->Invalidate(false); return false;
      case QEvent::Resize: m_owner->LayoutScrollBars(); return false;
      default: return false;
    }
  }

 private:
  CCommonCtrl* m_owner;
};

namespace {

// The pixel width of either scroll bar; ViewRect and LayoutScrollBars share it, so the view stops
// where the bars begin.
int ScrollBarExtent() { return 16; }

}  // namespace

CCommonCtrl::CCommonCtrl(std::string windowClass) : CControl(std::move(windowClass)) {
  // Each control owns a font of the default face, made at construction; the label editor,
  // TextWidth and drag images all use it.
  m_font.CreatePointFont(80, DefaultFaceName());
}

CCommonCtrl::~CCommonCtrl() {
  if (m_hWnd) DestroyWindow();
}

bool CCommonCtrl::Create(const std::string& title, uint32_t style, const CRect& rect, CWnd* parent, UINT id) {
  // Records the creating thread before the window exists, so Call picks the direct route even for
  // messages sent during creation.
  m_thread = std::this_thread::get_id();
  if (!CControl::Create(title, style, rect, parent, id)) return false;
  platform::SetWindowClassName(m_hWnd, WindowClass());
  return true;
}

LRESULT CCommonCtrl::Call(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Without a handle, every call answers 0.
  if (!m_hWnd) return 0;
  // The same as platform::SendMessage on the control's thread, without the handle's look-up.
  if (std::this_thread::get_id() == m_thread) return const_cast<CCommonCtrl*>(this)->WindowProc(m_hWnd, message, wParam, lParam);
  return platform::SendMessage(m_hWnd, message, wParam, lParam);
}

// Replaces a dialog's existing control of that id with this one. It copies the old control's
// geometry, style (forced child, visible as it was), text, font and place. It returns false when
// there is no parent, no such control, when the control is this one, or when the control has no
// widget.
bool CCommonCtrl::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* old = parent ? parent->GetDlgItem(id) : nullptr;
  if (!old || old == this || !old->Widget()) return false;
  const QRect geometry = old->Widget()->geometry();
  CRect rect{geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height()};
  uint32_t style = old->GetStyle() | WS_CHILD;
  if (old->IsWindowVisible()) style |= WS_VISIBLE;
  const std::string text = old->GetWindowText();
  const QFont font = old->Widget()->font();
  // The place is noted before the old control is destroyed and then given to the new widget.
  const ControlPlace place = NoteControlPlace(old->Widget());
  // Once the old control is destroyed, a failing Create leaves the dialog with neither control.
  old->DestroyWindow();
  if (!Create(text, style, rect, parent, id)) return false;
  Widget()->setFont(font);
  TakeControlPlace(Widget(), place);
  return true;
}

QWidget* CCommonCtrl::CreateWidget(QWidget* parentWidget) {
  QWidget* widget = CWnd::CreateWidget(parentWidget);
  m_events = new CommonCtrlEvents(this);
  // As a child of the widget, the filter is deleted by Qt together with it.
  m_events->setParent(widget);
  widget->installEventFilter(m_events);
  // Both bars are children of the widget, hidden until SetScrollRanges shows them, never take
  // focus, and call OnScrolled on any value change.
  m_vertical = new QScrollBar(Qt::Vertical, widget);
  m_horizontal = new QScrollBar(Qt::Horizontal, widget);
  for (QScrollBar* bar : {m_vertical, m_horizontal}) {
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar, &QScrollBar::valueChanged, widget, [this] { OnScrolled(); });
  }
  return widget;
}

LRESULT CCommonCtrl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages reach a window on its own thread only (platform::SendMessage carries them there).
  assert(platform::WindowQueue(hwnd) && platform::WindowQueue(hwnd)->IsCurrentThread());
  // An open label edit is cancelled (its callback gets null), the filter stops acting, and the bar
  // pointers are dropped because the bars go with the widget.
  if (message == platform::WM_DESTROY) {
    if (m_editor) EndLabelEditor(true);
    if (m_events) m_events->Forget();
    m_events = nullptr;
    m_vertical = m_horizontal = nullptr;
  }
  return CControl::WindowProc(hwnd, message, wParam, lParam);
}

// Fills the header and offers it first to this control's own map as OCM_NOTIFY. Only when no entry
// answers does it call the parent's WindowProc with WM_NOTIFY. With no parent, or a parent without
// a handle, it answers 0.
LRESULT CCommonCtrl::SendNotify(NMHDR& header, UINT code) {
  header.hwndFrom = m_hWnd;
  header.idFrom = GetDlgCtrlID();
  header.code = code;
  LRESULT result = 0;
  if (DispatchMapMessage(OCM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header), result)) return result;
  // The parent lives on this thread, as every child's parent does.
  CWnd* parent = GetParent();
  return parent && parent->GetSafeHwnd() ? parent->WindowProc(parent->GetSafeHwnd(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

void CCommonCtrl::SetFocus() {
  if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

bool CCommonCtrl::HasFocus() const { return Widget() && Widget()->hasFocus(); }

// The client area less any shown bar: a 200x100 client with only the vertical bar shown gives
// 184x100.
CRect CCommonCtrl::ViewRect() const {
  CRect client;
  GetClientRect(client);
  if (m_vertical && !m_vertical->isHidden()) client.right -= ScrollBarExtent();
  if (m_horizontal && !m_horizontal->isHidden()) client.bottom -= ScrollBarExtent();
  return client;
}

void CCommonCtrl::LayoutScrollBars() {
  if (!m_vertical || !Widget()) return;
  const int width = Widget()->width(), height = Widget()->height(), extent = ScrollBarExtent();
  // When both bars show, each one stops short of the corner square.
  const bool both = !m_vertical->isHidden() && !m_horizontal->isHidden();
  m_vertical->setGeometry(width - extent, 0, extent, height - (both ? extent : 0));
  m_horizontal->setGeometry(0, height - extent, width - (both ? extent : 0), extent);
}

void CCommonCtrl::SetScrollRanges(int verticalCount, int verticalPage, int horizontalWidth, int horizontalPage) {
  if (!m_vertical) return;
  // Blocking signals keeps the clamping done by setRange from calling OnScrolled.
  const QSignalBlocker blockVertical(m_vertical), blockHorizontal(m_horizontal);
  // A bar shows only when the content is larger than a page, and its range is the excess. For
  // example, 50 with a page of 20 gives range 0..30 and page step 20.
  const bool vertical = verticalCount > verticalPage, horizontal = horizontalWidth > horizontalPage;
  m_vertical->setRange(0, std::max(0, verticalCount - verticalPage));
  m_vertical->setPageStep(std::max(1, verticalPage));
  m_horizontal->setRange(0, std::max(0, horizontalWidth - horizontalPage));
  m_horizontal->setPageStep(std::max(1, horizontalPage));
  m_horizontal->setSingleStep(8);
  // True when either bar is about to show or hide; only then is the layout redone.
  const bool changed = vertical == m_vertical->isHidden() || horizontal == m_horizontal->isHidden();
  m_vertical->setVisible(vertical);
  m_horizontal->setVisible(horizontal);
  if (changed) LayoutScrollBars();
}

// A hidden bar reads as position 0, whatever value it holds.
int CCommonCtrl::VerticalPosition() const { return m_vertical && !m_vertical->isHidden() ? m_vertical->value() : 0; }
int CCommonCtrl::HorizontalPosition() const { return m_horizontal && !m_horizontal->isHidden() ? m_horizontal->value() : 0; }

void CCommonCtrl::SetVerticalPosition(int position) {
  // setValue clamps to the range and, through valueChanged, calls OnScrolled.
  if (m_vertical) m_vertical->setValue(position);
}

void CCommonCtrl::SetHorizontalPosition(int position) {
  if (m_horizontal) m_horizontal->setValue(position);
}

void CCommonCtrl::OnWheel(int steps) {
  // Each wheel notch moves three units, up for positive steps; setValue clamps the result.
  if (m_vertical) m_vertical->setValue(m_vertical->value() - steps * 3);
}

// Only one editor exists at a time: an open one is cancelled first. done receives the final text,
// or null when the edit is cancelled.
void CCommonCtrl::BeginLabelEditor(const CRect& rect, const std::string& text, std::function<void(const std::string*)> done) {
  EndLabelEditor(true);
  if (!Widget()) return;
  m_editor = new QLineEdit(ToQString(text), Widget());
  // Enter and Escape end the edit, not the dialog around it.
  KeepDialogKeysFor(m_editor);
  m_editor->setFont(m_font.QtControlFont());
  // The editor is never narrower than the rect or kLeastLabelEditorWidth.
  const int least = std::max(rect.Width(), kLeastLabelEditorWidth);
  m_editor->setGeometry(rect.left, rect.top, least, rect.Height());
  // The box grows with what is typed, up to the control's right edge, so that a new name longer
  // than the old one stays in sight as a whole.
  QWidget* control = Widget();
  // For example, with least 40 and a 100-pixel text, wanted is 112; with 90 pixels left to the
  // right edge, the width becomes 90. A short text stays at 40.
  const auto fitText = [editor = m_editor, control, least] {
    const int wanted = editor->fontMetrics().horizontalAdvance(editor->text()) + kLabelEditorSlack;
    const int room = std::max(least, control->width() - editor->x());
    editor->resize(std::clamp(wanted, least, room), editor->height());
  };
  QObject::connect(m_editor, &QLineEdit::textChanged, m_editor, fitText);
  fitText();
  m_editor->selectAll();
  m_editDone = std::move(done);
  // Routes the editor's keys and focus loss through the filter.
  if (m_events) m_editor->installEventFilter(m_events);
  m_editor->show();
  m_editor->setFocus(Qt::OtherFocusReason);
}

void CCommonCtrl::EndLabelEditor(bool cancel) {
  if (!m_editor) return;
  // Taking out both the editor and the callback first makes any nested call, such as one made from
  // done, find no editor and return.
  QLineEdit* editor = std::exchange(m_editor, nullptr);
  auto done = std::exchange(m_editDone, nullptr);
  const std::string text = FromQString(editor->text());
  // Hiding a focused editor would pass the keyboard on to the next control in the Tab order.
  const bool hadFocus = editor->hasFocus();
  if (m_events) editor->removeEventFilter(m_events);
  editor->hide();
  // Detached now and deleted later, because this can run inside the editor's own key event.
  editor->setParent(nullptr);
  editor->deleteLater();
  // Focus returns to the control when the editor had it or when the edit was committed.
  if (Widget() && (hadFocus || !cancel)) Widget()->setFocus(Qt::OtherFocusReason);
  // done runs last, once the editor is gone, with the text read before hiding.
  if (done) done(cancel ? nullptr : &text);
}

// The row one page away, keeping one row of overlap. For example, with perPage 10, from 5 and
// down, the result is 14, clamped to count - 1; up from 5 gives 0. A negative from counts as 0,
// and down with count 0 gives -1.
int CCommonCtrl::PagedRow(int from, int perPage, int count, bool down) {
  const int step = std::max(perPage - 1, 1);
  const int start = std::max(from, 0);
  return down ? std::min(start + step, count - 1) : std::max(start - step, 0);
}

// Reads the keyboard state at the moment of the call, not from any event.
bool CCommonCtrl::ShiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
bool CCommonCtrl::ControlDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
bool CCommonCtrl::AltDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

// Draws a dotted frame: every second pixel along the rect's inner edges; an empty rect draws
// nothing.
void CCommonCtrl::DrawFocusFrame(CDC& dc, const CRect& rect, COLORREF color) {
  if (rect.IsRectEmpty()) return;
  for (int x = rect.left; x < rect.right; x += 2) {
    dc.SetPixel(x, rect.top, color);
    dc.SetPixel(x, rect.bottom - 1, color);
  }
  for (int y = rect.top; y < rect.bottom; y += 2) {
    dc.SetPixel(rect.left, y, color);
    dc.SetPixel(rect.right - 1, y, color);
  }
}

// Measured with the control's font in a memory DC compatible with the screen.
int CCommonCtrl::TextWidth(const std::string& text) const {
  CScreenDC screen;
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  dc.SelectObject(const_cast<CFont*>(&m_font));
  return dc.GetTextExtent(text).cx;
}

// Builds a one-image list of icon and label for dragging; the list is made with new and passed to
// the caller. The width covers textLeft, the label and 2 more pixels, and is at least 1.
CImageList* CCommonCtrl::MakeItemDragImage(const CImageList* icons, int image, const std::string& label, int textLeft, int height) const {
  const int width = std::max(1, textLeft + TextWidth(label) + 2);
  CScreenDC screen;
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  CFont* previousFont = memory.SelectObject(const_cast<CFont*>(&m_font));
  CBitmap picture, mask;
  picture.CreateBitmap(width, height);
  mask.CreateBitmap(width, height);
  CBitmap* previous = memory.SelectObject(&picture);
  memory.FillSolidRect(CRect{0, 0, width, height}, GetSysColor(COLOR_WINDOW));
  // The icon is centred vertically; it is skipped with no list, an uncreated list or a negative
  // image.
  if (icons && icons->IsCreated() && image >= 0) icons->Draw(&memory, image, CPoint{0, (height - icons->GetIconSize().cy) / 2}, ILD_TRANSPARENT);
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  CRect text{textLeft, 0, width, height};
  memory.DrawText(label, text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The whole rectangle is drawn: its mask is black.
  memory.SelectObject(&mask);
  memory.FillSolidRect(CRect{0, 0, width, height}, RGB(0, 0, 0));
  // Puts the DC's original bitmap and font back before the bitmaps are added to the list.
  memory.SelectObject(previous);
  memory.SelectObject(previousFont);
  auto* list = new CImageList();
  list->Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
  list->Add(&picture, &mask);
  return list;
}

// With a buffer and a positive size, copies at most size - 1 bytes and terminates; otherwise
// nothing is written.
void CCommonCtrl::CopyToBuffer(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const size_t copied = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
}

std::string CCommonCtrl::ReadText(const std::function<int(char*, int)>& read) {
  // Read into a growing buffer until the text fits.
  for (int size = 256;; size *= 4) {
    std::string buffer(static_cast<size_t>(size), '\0');
    const int length = read(buffer.data(), size);
    if (length < 0) return {};
    if (length < size - 1 || size > (1 << 24)) return buffer.substr(0, static_cast<size_t>(length));
  }
}

}  // namespace framework
