#include "framework/wnd.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "framework/capture_guard.h"
#include "framework/control.h"
#include "framework/control_kinds.h"
#include "framework/control_messages.h"
#include "framework/dialog_placement.h"
#include "framework/dropped_files.h"
#include "framework/frame_wnd.h"
#include "framework/gdi_objects.h"
#include "framework/image_memory.h"
#include "framework/icon.h"
#include "framework/image_list.h"
#include "framework/input_prefilter.h"
#include "framework/list_tree_messages.h"
#include "framework/qt_text.h"
#include "framework/remote_messages.h"
#include "framework/sys_colors.h"
#include "platform/message_queue.h"
#include "platform/qt_message_pump.h"
#include "platform/window_registry.h"

namespace framework {

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  // Rounded half away from zero.
  int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
  int64_t result = ((product < 0) != (denominator < 0)) ? (product - (product < 0 ? half : -half)) / denominator
                                                          : (product + (product < 0 ? -half : half)) / denominator;
  return static_cast<int>(result);
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  if (!drop) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->files.size());
  if (index >= drop->files.size()) return 0;
  const std::string& file = drop->files[index];
  if (buffer && size > 0) {
    size_t copied = std::min<size_t>(file.size(), size - 1);
    std::memcpy(buffer, file.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
  }
  return static_cast<UINT>(file.size());
}

void DragFinish(HDROP drop) { delete drop; }

namespace {

// The widget property that names the window a widget shows.
constexpr char kWindowProperty[] = "tavoroWnd";

}  // namespace

UINT CWnd::VirtualKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<UINT>(0x70 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    default: return 0;
  }
}

namespace {

// Whether a key press types text: characters that are not controls, typed without Control or
// Alt (those are commands).
bool TypesText(const QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = event->text();
  return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar unit) { return unit.category() == QChar::Other_Control; });
}

WPARAM MouseKeys(const QMouseEvent* event) {
  WPARAM keys = 0;
  if (event->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (event->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (event->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (event->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

}  // namespace

// Shows a CWnd: input becomes its messages, painting copies its image.
class WndWidget : public QWidget {
 public:
  WndWidget(CWnd* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  void Forget() { m_owner = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_owner) return;
    m_owner->PaintNow();
    QPainter painter(this);
    CRect client = m_owner->ClientAreaInWidget();
    painter.drawImage(client.left, client.top, m_owner->Surface());
  }
  void resizeEvent(QResizeEvent*) override {
    if (!m_owner) return;
    m_owner->ResizeSurface();
    CRect client;
    m_owner->GetClientRect(client);
    m_owner->SendMessage(platform::WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
  }
  void moveEvent(QMoveEvent*) override {
    if (m_owner) m_owner->SendMessage(platform::WM_MOVE, 0, MAKELPARAM(x(), y()));
  }
  void changeEvent(QEvent* event) override {
    // Maximise is the frame's own state: a maximise asked of the window system (its title
    // bar's button) becomes the system command, and the window system's state is undone.
    if (m_owner && event->type() == QEvent::WindowStateChange && isWindow() && (windowState() & Qt::WindowMaximized)) {
      setWindowState(windowState() & ~Qt::WindowMaximized);
      m_owner->PostMessage(platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
    }
    QWidget::changeEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // Closing is the window's decision (WM_CLOSE destroys it by default).
    event->ignore();
    if (m_owner) m_owner->SendMessage(platform::WM_CLOSE);
  }
  // Only the left and the right button reach a window: a middle press is no left click. The
  // second press of a right double click is a right press, never a left double press (which
  // plays a list's row).
  void mousePressEvent(QMouseEvent* e) override { ButtonMouse(e, platform::WM_LBUTTONDOWN, platform::WM_RBUTTONDOWN); }
  void mouseReleaseEvent(QMouseEvent* e) override { ButtonMouse(e, platform::WM_LBUTTONUP, platform::WM_RBUTTONUP); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { ButtonMouse(e, platform::WM_LBUTTONDBLCLK, platform::WM_RBUTTONDOWN); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, platform::WM_MOUSEMOVE); }
  void keyPressEvent(QKeyEvent* e) override {
    if (!m_owner) return;
    const bool typesText = TypesText(e);
    // Every key that types is pressed before it types, as in the window system, so that a
    // control's parent hears of the press (LVN_KEYDOWN, TVN_KEYDOWN) before the text moves it.
    const UINT vk = KeyDownCode(e, typesText);
    if (vk == 0) return QWidget::keyPressEvent(e);
    if (!SendKeyDown(e, vk)) return;
    if (typesText) SendTypedText(e);
  }
  // Files are taken, never moved: a source told of a move would delete what it offered.
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (!m_owner || !m_owner->m_acceptFiles || !(e->possibleActions() & Qt::CopyAction)) return;
    const QList<QUrl> urls = e->mimeData()->urls();
    if (std::none_of(urls.begin(), urls.end(), [](const QUrl& url) { return LocalFileBytes(url).has_value(); })) return;
    e->setDropAction(Qt::CopyAction);
    e->accept();
  }
  void dropEvent(QDropEvent* e) override {
    if (!m_owner || !m_owner->m_acceptFiles) return;
    DroppedNames names = SortDroppedFiles(e->mimeData()->urls());
    e->setDropAction(Qt::CopyAction);
    e->accept();
    ReportNamesNotHeld(names.unheld, m_owner);
    if (names.held.empty()) return;
    auto* drop = new DropFiles();
    drop->files = std::move(names.held);
    drop->point = {static_cast<int>(e->position().x()), static_cast<int>(e->position().y())};
    m_owner->SendMessage(platform::WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  }

 private:
  // The key code a press's WM_KEYDOWN carries: the key's own, VK_PACKET for a key that types
  // text without one, 0 for a key that is neither (the press is not the window's).
  static UINT KeyDownCode(const QKeyEvent* e, bool typesText) {
    const UINT vk = CWnd::VirtualKeyOf(e->key());
    return vk == 0 && typesText ? VK_PACKET : vk;
  }
  // WM_KEYDOWN, unless the top-level window's PreTranslateKey took the key first (false).
  bool SendKeyDown(const QKeyEvent* e, UINT vk) {
    CWnd* top = m_owner;
    while (top->GetParent()) top = top->GetParent();
    const bool control = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier,
               alt = e->modifiers() & Qt::AltModifier;
    if (top->PreTranslateKey(vk, control, shift, alt)) return false;
    m_owner->SendMessage(platform::WM_KEYDOWN, vk, RepeatFlags(e));
    return true;
  }
  // The text a key types follows its key, one WM_CHAR a UTF-16 unit, as the window system
  // translates a key that was not taken; the key may have ended the window meanwhile.
  void SendTypedText(const QKeyEvent* e) {
    for (const QChar unit : e->text()) {
      if (!m_owner) return;
      m_owner->SendMessage(platform::WM_CHAR, unit.unicode(), RepeatFlags(e));
    }
  }
  static LPARAM RepeatFlags(const QKeyEvent* e) { return e->isAutoRepeat() ? (1 << 30) | 1 : 1; }
  void ButtonMouse(QMouseEvent* e, UINT left, UINT right) {
    if (e->button() == Qt::LeftButton) return Mouse(e, left);
    if (e->button() == Qt::RightButton) return Mouse(e, right);
    e->ignore();
  }
  void Mouse(QMouseEvent* e, UINT message) {
    if (!m_owner) return;
    // A window holding the capture takes the message, in its own client coordinates.
    CWnd* receiver = CWnd::GetCapture() ? CWnd::GetCapture() : m_owner;
    QPoint at = e->position().toPoint();
    if (receiver != m_owner && receiver->m_widget) at = receiver->m_widget->mapFromGlobal(mapToGlobal(at));
    CRect client = receiver->ClientAreaInWidget();
    receiver->SendMessage(message, MouseKeys(e), MAKELPARAM(at.x() - client.left, at.y() - client.top));
  }

  CWnd* m_owner;
};

// A window's two icon sizes, as WM_SETICON gave them.
struct WindowIcons {
  QImage big;
  QImage small;
};

CWnd::CWnd() : m_surface(std::make_unique<QImage>()) {}

CWnd* WindowOfWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (void* owner = w->property(kWindowProperty).value<void*>()) return static_cast<CWnd*>(owner);
    // A window of the toolkit's own (a file or folder picker) is parented to the window it opened
    // over but is no part of it: its keys and clicks are its own.
    if (w->isWindow()) return nullptr;
  }
  return nullptr;
}

CWnd::~CWnd() {
  if (m_hWnd) DestroyWindow();
}

const MessageMap* CWnd::StaticMap() {
  static const MessageMap map(CCmdTarget::StaticMap(), {});
  return &map;
}

QWidget* CWnd::CreateWidget(QWidget* parentWidget) { return new WndWidget(this, parentWidget); }

bool CWnd::Create(const std::string& title, uint32_t style, const CRect& rect, CWnd* parent, UINT id) {
  if (m_hWnd) return false;
  InstallRemoteMessages();
  RouteInputThroughApp();
  auto queue = platform::ThreadMessageQueue::ForCurrentThread();
  platform::InstallQtPumpIfRunning(*queue);
  bool child = (style & WS_CHILD) && parent && parent->m_widget;
  m_style = style;
  m_parent = child ? parent : nullptr;
  m_id = id;
  m_text = title;
  m_hWnd = platform::CreateMessageWindow(this, !child);
  platform::SetWindowTitle(m_hWnd, title);
  m_widget = CreateWidget(child ? parent->m_widget : nullptr);
  m_widget->setProperty(kWindowProperty, QVariant::fromValue<void*>(this));
  if (child) parent->m_children.push_back(this);
  // A child window of the program's own drawing is a stop of Tab only when made one, as a
  // dialog's controls are: a picture or an animation would take the keyboard without showing it.
  if (child && dynamic_cast<WndWidget*>(m_widget)) FollowTabStop(*this);
  if (!child) m_widget->setWindowTitle(ToQString(title));
  // A popup without a caption is a bare picture on the screen (a splash): no frame, no task
  // bar entry.
  if (!child && (style & WS_POPUP) && !(style & WS_CAPTION))
    m_widget->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  if (child) {
    CRect parentClient = parent->ClientAreaInWidget();
    m_widget->setGeometry(rect.left + parentClient.left, rect.top + parentClient.top, rect.Width(), ShownHeight(rect.Height()));
  } else {
    m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  }
  m_normalRect = rect;
  if (style & WS_DISABLED) m_widget->setEnabled(false);
  ResizeSurface();
  CREATESTRUCT creating;
  creating.x = rect.left, creating.y = rect.top, creating.cx = rect.Width(), creating.cy = rect.Height();
  creating.style = style;
  creating.exStyle = m_exStyle;
  creating.name = m_text;
  if (SendMessage(platform::WM_CREATE, 0, reinterpret_cast<LPARAM>(&creating)) == static_cast<LRESULT>(-1)) {
    DestroyWindow();
    return false;
  }
  if (style & WS_VISIBLE) m_widget->show();
  // A child made without WS_VISIBLE stays hidden when its parent is shown, until it is shown.
  else if (child) m_widget->hide();
  return true;
}

namespace {
CWnd* g_capture = nullptr;  // user-interface thread only
CWnd* g_focus = nullptr;    // user-interface thread only: the last window given the focus
}  // namespace

CWnd* CWnd::SetFocus() {
  CWnd* previous = GetFocus();
  g_focus = this;
  if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

CWnd* CWnd::GetFocus() {
  // The window system's focus when it has one of ours, else the last one given (windows that
  // are not shown, in headless runs, hold no focus of the window system's).
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (void* owner = w->property(kWindowProperty).value<void*>()) return static_cast<CWnd*>(owner);
  return g_focus;
}

CWnd* CWnd::SetCapture() {
  CWnd* previous = g_capture;
  if (previous == this) return previous;
  WatchCapture();
  g_capture = this;
  if (m_widget && m_widget->isVisible()) m_widget->grabMouse();
  if (previous) previous->SendMessage(platform::WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
  return previous;
}

CWnd* CWnd::GetCapture() { return g_capture; }

bool ReleaseCapture() {
  CWnd* holder = std::exchange(g_capture, nullptr);
  if (!holder) return true;
  // A drag lives as long as the capture that follows it.
  CImageList::EndDrag();
  if (holder->Widget() && holder->Widget()->isVisible()) holder->Widget()->releaseMouse();
  holder->SendMessage(platform::WM_CAPTURECHANGED, 0, 0);
  return true;
}

bool CWnd::DestroyWindow() {
  if (!m_hWnd) return false;
  if (g_capture == this) ReleaseCapture();
  if (g_focus == this) g_focus = nullptr;
  for (CWnd* child : std::vector<CWnd*>(m_children)) child->DestroyWindow();
  HWND hwnd = m_hWnd;
  platform::DestroyWindow(hwnd);  // sends WM_DESTROY
  m_hWnd = nullptr;
  if (m_parent) std::erase(m_parent->m_children, this);
  if (m_widget) {
    if (auto* shown = dynamic_cast<WndWidget*>(m_widget)) shown->Forget();
    m_widget->setProperty(kWindowProperty, QVariant());
    m_widget->hide();
    m_widget->deleteLater();
    m_widget = nullptr;
  }
  PostNcDestroy();
  return true;
}

bool CWnd::ModifyStyle(uint32_t remove, uint32_t add) {
  const uint32_t style = (m_style & ~remove) | add;
  if (style == m_style) return false;
  const bool sizable = (style & WS_THICKFRAME) != 0;
  const bool wasSizable = (m_style & WS_THICKFRAME) != 0;
  m_style = style;
  if (m_widget && !m_parent && sizable != wasSizable) {
    if (sizable) {
      m_widget->setMinimumSize(0, 0);
      m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
      m_widget->setFixedSize(m_widget->size());
    }
  }
  return true;
}

bool CWnd::ModifyStyleEx(uint32_t remove, uint32_t add) {
  const uint32_t style = (m_exStyle & ~remove) | add;
  return std::exchange(m_exStyle, style) != style;
}

CFrameWnd* CWnd::GetParentFrame() const {
  for (CWnd* w = m_parent; w; w = w->m_parent)
    if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
  return nullptr;
}

CWnd* CWnd::GetDlgItem(UINT id) const {
  for (CWnd* child : m_children) {
    if (child->m_id == id) return child;
    if (CWnd* inner = child->GetDlgItem(id)) return inner;
  }
  return nullptr;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return platform::SendMessage(m_hWnd, message, wParam, lParam); }
bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) { return platform::PostMessage(m_hWnd, message, wParam, lParam); }
uintptr_t CWnd::SetTimer(uintptr_t id, UINT elapseMs) { return platform::SetTimer(m_hWnd, id, elapseMs); }
bool CWnd::KillTimer(uintptr_t id) { return platform::KillTimer(m_hWnd, id); }

void CWnd::SetWindowText(const std::string& text) {
  m_text = text;
  if (m_hWnd) platform::SetWindowTitle(m_hWnd, text);
  if (m_widget && !m_parent) m_widget->setWindowTitle(ToQString(text));
}

std::string CWnd::GetWindowText() const { return m_text; }

void CWnd::SetFont(std::shared_ptr<CFont> font) {
  m_font = std::move(font);
  if (!m_widget) return;
  if (m_font) m_widget->setFont(m_font->QtControlFont());
  m_widget->update();
}

bool CWnd::ShowWindow(int command) {
  if (!m_widget) return false;
  bool wasVisible = m_widget->isVisible();
  switch (command) {
    case SW_HIDE: m_widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: m_widget->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (m_widget->isMinimized()) m_widget->showNormal();
      m_widget->show();
      break;
    default: m_widget->show();
  }
  return wasVisible;
}

bool CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }
void CWnd::EnableWindow(bool enable) {
  if (m_widget) m_widget->setEnabled(enable);
}
bool CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }
bool CWnd::IsIconic() const { return m_widget && m_widget->isMinimized(); }

void CWnd::SetTopmost() {
  if (m_widget && !m_parent) m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void CWnd::MoveWindow(const CRect& rect, bool repaint) {
  if (!m_widget) return;
  if (m_parent) {
    CRect parentClient = m_parent->ClientAreaInWidget();
    m_widget->setGeometry(rect.left + parentClient.left, rect.top + parentClient.top, rect.Width(), ShownHeight(rect.Height()));
  } else {
    m_widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    if (!m_maximizedState) m_normalRect = rect;
  }
  if (repaint) Invalidate();
}

namespace {

// Where a top-level widget is on the screen. While it is shown, where the window system last put
// it: when the system moves and resizes it at once, the widget's own geometry keeps the old place
// until the resize has been handled. While it is hidden, the widget's own geometry, which a move
// then changes alone.
QPoint ScreenOrigin(const QWidget& topLevel) {
  const QWindow* shown = topLevel.windowHandle();
  return shown && shown->isVisible() ? shown->geometry().topLeft() : topLevel.geometry().topLeft();
}

}  // namespace

void CWnd::GetWindowRect(CRect& rect) const {
  rect = CRect();
  if (!m_widget) return;
  // A child's place from its top-level window's: every window of one top-level maps through
  // the same origin, so a rectangle taken to the screen and back comes back the same.
  const QWidget* topLevel = m_widget->window();
  const QPoint origin = ScreenOrigin(*topLevel) + m_widget->mapTo(topLevel, QPoint(0, 0));
  rect = CRect{origin.x(), origin.y(), origin.x() + m_widget->width(), origin.y() + m_widget->height()};
}

CRect CWnd::ClientAreaInWidget() const {
  if (!m_widget) return CRect();
  return CRect{0, 0, m_widget->width(), m_widget->height()};
}

void CWnd::GetClientRect(CRect& rect) const {
  CRect area = ClientAreaInWidget();
  rect = CRect{0, 0, area.Width(), area.Height()};
}

void CWnd::ClientToScreen(CPoint& point) const {
  if (!m_widget) return;
  CRect area = ClientAreaInWidget();
  CRect window;
  GetWindowRect(window);
  point.x += window.left + area.left;
  point.y += window.top + area.top;
}

void CWnd::ScreenToClient(CPoint& point) const {
  CPoint origin;
  ClientToScreen(origin);
  point.x -= origin.x;
  point.y -= origin.y;
}

bool CWnd::GetWindowPlacement(WINDOWPLACEMENT& placement) const {
  if (!m_widget) return false;
  placement = WINDOWPLACEMENT();
  placement.showCmd = IsIconic() ? SW_SHOWMINIMIZED : IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  if (IsZoomed() || IsIconic()) {
    placement.rcNormalPosition = m_normalRect;
  } else {
    GetWindowRect(placement.rcNormalPosition);
  }
  return true;
}

bool CWnd::SetWindowPlacement(const WINDOWPLACEMENT& placement) {
  if (!m_widget) return false;
  MoveWindow(placement.rcNormalPosition);
  m_normalRect = placement.rcNormalPosition;
  if (placement.showCmd == SW_SHOWMAXIMIZED || placement.showCmd == SW_SHOWMINIMIZED) ShowWindow(static_cast<int>(placement.showCmd));
  return true;
}

void CWnd::SetIcon(const CIcon* icon, bool bigIcon) {
  if (!m_icons) m_icons = std::make_unique<WindowIcons>();
  (bigIcon ? m_icons->big : m_icons->small) = icon ? icon->Image() : QImage();
  if (!m_widget || m_parent) return;
  QIcon shown;
  for (const QImage* image : {&m_icons->small, &m_icons->big})
    if (!image->isNull()) shown.addPixmap(QPixmap::fromImage(*image));
  m_widget->setWindowIcon(shown);
}

void CWnd::DragAcceptFiles(bool accept) {
  m_acceptFiles = accept;
  if (m_widget) m_widget->setAcceptDrops(accept);
}

void CWnd::StackBehind(CWnd* front) {
  if (!m_widget || !front || !front->m_widget || front == this) return;
  // Headless windows have no stacking order.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  // Raising this window and then front leaves the two next to each other, front on top.
  RaiseWithItsDialogs(m_widget->window());
  RaiseWithItsDialogs(front->m_widget->window());
}

void CWnd::KeepAboveOwner(CWnd* owner) {
  if (m_widget && owner && owner->m_widget) AttachDialogToOwner(m_widget->window(), owner->m_widget->window());
}

COLORREF CWnd::FaceColor() const {
  if (!m_widget) return GetSysColor(COLOR_BTNFACE);
  const QColor face = m_widget->palette().color(m_widget->backgroundRole());
  return RGB(face.red(), face.green(), face.blue());
}

void CWnd::SetForegroundWindow() {
  if (!m_widget) return;
  QWidget* top = m_widget->window();
  RaiseWithItsDialogs(top);
  // While a modal dialog runs, the keyboard belongs to it.
  QWidget* modal = QApplication::activeModalWidget();
  (modal && modal->isVisible() ? modal : top)->activateWindow();
}

bool CWnd::InvalidatedFromAnotherThread(bool erase) {
  if (!m_hWnd) return false;
  const auto queue = platform::WindowQueue(m_hWnd);
  if (!queue || queue->IsCurrentThread()) return false;
  // The window's state and its widget belong to its own thread: the request goes there.
  platform::PostMessage(m_hWnd, WM_INVALIDATE_FROM_THREAD, erase ? 1 : 0, 0);
  return true;
}

void CWnd::Invalidate(bool erase) {
  if (InvalidatedFromAnotherThread(erase)) return;
  m_eraseNeeded |= erase;
  if (m_widget) m_widget->update();
}

void CWnd::InvalidateRect(const CRect* rect, bool erase) {
  // From another thread the whole window is drawn again: the rectangle is not carried.
  if (InvalidatedFromAnotherThread(erase)) return;
  m_eraseNeeded |= erase;
  if (!m_widget) return;
  if (!rect) return m_widget->update();
  CRect area = ClientAreaInWidget();
  m_widget->update(rect->left + area.left, rect->top + area.top, rect->Width(), rect->Height());
}

void CWnd::UpdateWindow() {
  if (!m_widget || !m_widget->isVisible()) return;
  // A window shown a moment ago is painted only once the window system has exposed it, news that
  // Qt takes in from its event loop: that news is let in now, and the exposure paints the whole
  // window.
  QWidget* top = m_widget->window();
  if (!top->testAttribute(Qt::WA_Mapped)) {
    platform::TakeInWindowSystemEvents();
    if (top->testAttribute(Qt::WA_Mapped)) return;
    m_widget->repaint();
    return;
  }
  // Only what is invalid is drawn, now: a window painted when it was shown and not changed since
  // is not drawn again.
  QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
}

namespace {

QImage ErasedSurface(int width, int height) {
  QImage image = MakeOffscreenImage(width, height);
  image.fill(QColor::fromRgb(GetRValue(GetSysColor(COLOR_WINDOW)), GetGValue(GetSysColor(COLOR_WINDOW)),
                             GetBValue(GetSysColor(COLOR_WINDOW))));
  return image;
}

}  // namespace

QImage& CWnd::Surface() {
  // An image made now holds what one made with the window would: nothing drew on it yet, so
  // every resize since only erased it.
  if (m_surface->isNull() && m_surfaceWidth > 0) *m_surface = ErasedSurface(m_surfaceWidth, m_surfaceHeight);
  return *m_surface;
}

void CWnd::ResizeSurface() {
  CRect client;
  GetClientRect(client);
  const int width = std::max(client.Width(), 1), height = std::max(client.Height(), 1);
  m_surfaceWidth = width, m_surfaceHeight = height;
  if (m_surface->isNull() || (m_surface->width() == width && m_surface->height() == height)) return;
  QImage resized = ErasedSurface(width, height);
  QPainter painter(&resized);
  painter.drawImage(0, 0, *m_surface);
  painter.end();
  *m_surface = std::move(resized);
}

void CWnd::ResizeSurfaceUnkept(int width, int height) {
  width = std::max(width, 1), height = std::max(height, 1);
  m_surfaceWidth = width, m_surfaceHeight = height;
  if (!m_surface->isNull() && (m_surface->width() != width || m_surface->height() != height))
    *m_surface = MakeOffscreenImage(width, height);
}

void CWnd::EraseBackground() {
  COLORREF color = GetSysColor(COLOR_WINDOW);
  Surface().fill(QColor::fromRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
}

void CWnd::PaintNow() {
  if (m_eraseNeeded) {
    m_eraseNeeded = false;
    SendMessage(platform::WM_ERASEBKGND, 0, 0);
  }
  SendMessage(platform::WM_PAINT);
}

bool CWnd::PreTranslateKey(UINT, bool, bool, bool) { return false; }

LRESULT CWnd::WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (message == WM_INVALIDATE_FROM_THREAD) {
    Invalidate(wParam != 0);
    return 0;
  }
  if (message == platform::WM_COMMAND) {
    if (OnCommand(wParam, lParam)) return 0;
  }
  if (DispatchMapMessage(message, wParam, lParam, result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case platform::WM_CLOSE: DestroyWindow(); return 0;
    case platform::WM_ERASEBKGND: EraseBackground(); return 1;
    case platform::WM_DROPFILES: DragFinish(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_SETTEXT: SetWindowText(lParam ? reinterpret_cast<const char*>(lParam) : ""); return 1;
    case WM_SETICON: SetIcon(reinterpret_cast<const CIcon*>(lParam), wParam == ICON_BIG); return 0;
    case WM_GETTEXT: return CopyTextOut(m_text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(m_text.size());
    case WM_FINDDLGITEM: {
      CWnd* item = GetDlgItem(static_cast<UINT>(wParam));
      return item ? reinterpret_cast<LRESULT>(item->m_hWnd) : 0;
    }
    case WM_MOUSEINPUT: {
      CPoint at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      CWnd* receiver = GetCapture() ? GetCapture() : this;
      if (receiver != this) {
        ClientToScreen(at);
        receiver->ScreenToClient(at);
      }
      return receiver->SendMessage(LOWORD(wParam), HIWORD(wParam), MAKELPARAM(at.x, at.y));
    }
    default: return 0;
  }
}

}  // namespace framework
