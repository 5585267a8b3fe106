#pragma once
// Windows: a CWnd is one of our window handles (platform/) with a Qt widget that shows it and a
// persistent off-screen image that every device context of the window draws into, inside or
// outside painting. Painting only copies that image to the screen. Messages reach the window on
// its thread through its handle and are handled by its message map; commands (WM_COMMAND) are
// routed as the frame decides.
#include <memory>
#include <string>
#include <vector>

#include "framework/cmd_target.h"
#include "framework/gdi_types.h"
#include "platform/window_messages.h"

class QImage;
class QWidget;

namespace framework {

struct WindowIcons;

using platform::HWND;

// Window styles the framework looks at.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// For a child window: Tab stops there (the same bit as WS_MAXIMIZEBOX of a top-level window).
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
// For a child window: the first control of a group, which runs up to the next control with it
// (the same bit as WS_MINIMIZEBOX of a top-level window).
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_EX_ACCEPTFILES = 0x10;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Mouse key states in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x1;
inline constexpr WPARAM MK_RBUTTON = 0x2;
inline constexpr WPARAM MK_SHIFT = 0x4;
inline constexpr WPARAM MK_CONTROL = 0x8;

constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
constexpr UINT LOWORD(uintptr_t v) { return static_cast<UINT>(v & 0xFFFF); }
constexpr UINT HIWORD(uintptr_t v) { return static_cast<UINT>((v >> 16) & 0xFFFF); }

struct MINMAXINFO {
  CPoint ptReserved;
  CPoint ptMaxSize;
  CPoint ptMaxPosition;
  CPoint ptMinTrackSize;
  CPoint ptMaxTrackSize;
};

// What a window is being created with: WM_CREATE's lParam, and a frame's PreCreateWindow.
struct CREATESTRUCT {
  int x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::string name;
};

// Extended styles the framework looks at.
inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x1;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x200;
inline constexpr uint32_t DS_MODALFRAME = 0x80;

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = SW_SHOWNORMAL;
  CPoint ptMinPosition;
  CPoint ptMaxPosition;
  CRect rcNormalPosition;
};

// The files of one drop (WM_DROPFILES wParam), read with DragQueryFile and freed by DragFinish.
struct DropFiles {
  std::vector<std::string> files;
  CPoint point;
};
using HDROP = DropFiles*;
// With index 0xFFFFFFFF the number of files; else the length of file index, copied into buffer
// (size bytes with its terminator) when one is given.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
void DragFinish(HDROP drop);

class CFont;
class CFrameWnd;
class CIcon;
class CWnd;

// Ends the mouse capture, whoever holds it.
bool ReleaseCapture();

class CWnd : public CCmdTarget, public platform::WindowProcedure {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  // Creates the window: a child of parent when style has WS_CHILD, else a top-level window.
  // rect is in the parent's client coordinates (screen coordinates for top-level windows).
  virtual bool Create(const std::string& title, uint32_t style, const CRect& rect, CWnd* parent, UINT id);
  bool CreateEx(uint32_t exStyle, const std::string& title, uint32_t style, const CRect& rect, CWnd* parent, UINT id) {
    m_exStyle = exStyle;
    return Create(title, style, rect, parent, id);
  }
  virtual bool DestroyWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND m_hWnd = nullptr;
  QWidget* Widget() const { return m_widget; }
  CWnd* GetParent() const { return m_parent; }
  CFrameWnd* GetParentFrame() const;
  UINT GetDlgCtrlID() const { return m_id; }
  // The child window with that id, searched through the children's children too.
  CWnd* GetDlgItem(UINT id) const;
  // The child windows in the order they were created.
  const std::vector<CWnd*>& Children() const { return m_children; }
  uint32_t GetStyle() const { return m_style; }
  uint32_t GetExStyle() const { return m_exStyle; }
  // Changes the style bits; a top-level window with WS_THICKFRAME can be resized by the user,
  // one without keeps its size. True when the style changed.
  bool ModifyStyle(uint32_t remove, uint32_t add);
  bool ModifyStyleEx(uint32_t remove, uint32_t add);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  uintptr_t SetTimer(uintptr_t id, UINT elapseMs);
  bool KillTimer(uintptr_t id);

  // The window's text (a top-level window's title). A window that draws its text itself
  // repaints when it is set; WM_SETTEXT comes here too.
  virtual void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  // The font the window shows its text in: a dialog's controls have its template's font, which
  // their own drawing starts with; null for the device context's default.
  void SetFont(std::shared_ptr<CFont> font);
  const std::shared_ptr<CFont>& GetFont() const { return m_font; }
  virtual bool ShowWindow(int command);
  bool IsWindowVisible() const;
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  void MoveWindow(const CRect& rect, bool repaint = true);
  // Keeps a top-level window above the windows of other programs (HWND_TOPMOST).
  void SetTopmost();
  void MoveWindow(int x, int y, int width, int height, bool repaint = true) { MoveWindow(CRect{x, y, x + width, y + height}, repaint); }
  // The window's rectangle in screen coordinates (in its parent's client coordinates for
  // children this is converted with ScreenToClient by the caller).
  void GetWindowRect(CRect& rect) const;
  virtual void GetClientRect(CRect& rect) const;
  void ClientToScreen(CPoint& point) const;
  void ScreenToClient(CPoint& point) const;
  bool IsIconic() const;
  virtual bool IsZoomed() const { return false; }
  bool GetWindowPlacement(WINDOWPLACEMENT& placement) const;
  bool SetWindowPlacement(const WINDOWPLACEMENT& placement);
  void DragAcceptFiles(bool accept = true);
  // The top-level window's icon (WM_SETICON), big for task switchers or small for its title; the
  // window system is given both sizes. The image is copied: the caller keeps the icon.
  void SetIcon(const CIcon* icon, bool bigIcon);
  void SetForegroundWindow();
  void BringWindowToTop() { SetForegroundWindow(); }
  // Puts this top-level window directly behind front in the stacking order, activating neither.
  void StackBehind(CWnd* front);
  // Makes this top-level window owned by owner's: it stays above owner, and whatever raises
  // owner raises it too.
  void KeepAboveOwner(CWnd* owner);
  // The colour the toolkit paints this window's background in (a dialog's face, which may
  // differ from COLOR_BTNFACE); COLOR_BTNFACE before the window is made.
  COLORREF FaceColor() const;

  // Mouse capture: until ReleaseCapture, every mouse message goes to this window, in its
  // client coordinates, wherever the pointer is. The window that loses the capture gets
  // WM_CAPTURECHANGED (lParam: the new holder's handle, or null). The previous holder.
  CWnd* SetCapture();
  static CWnd* GetCapture();

  // The keyboard focus: this window takes it (the previous holder, or null).
  CWnd* SetFocus();
  static CWnd* GetFocus();

  // Marks the client area for repainting (erase: the background is erased first). Any thread
  // may ask; from another thread the request is posted to the window's own.
  void Invalidate(bool erase = true);
  void InvalidateRect(const CRect* rect, bool erase = true);
  // Paints what is invalid now.
  void UpdateWindow();

  // The window's persistent image: client-sized, kept across resizes (new parts erased). It is
  // made, erased, when first asked for: a window that Qt draws itself (a label, an edit field)
  // or that never shows costs no image.
  QImage& Surface();
  // Brings the image to width x height without keeping its pixels, for a window that paints
  // its image whole before showing it; one not made yet only takes the size.
  void ResizeSurfaceUnkept(int width, int height);

  // A key (Qt's code) pressed in this top-level window or one of its children goes to
  // PreTranslateKey: true when taken.
  bool TranslateQtKey(int qtKey, bool control, bool shift, bool alt) {
    const UINT virtualKey = VirtualKeyOf(qtKey);
    return virtualKey != 0 && PreTranslateKey(virtualKey, control, shift, alt);
  }

  // platform::WindowProcedure
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // A key pressed in this window or one of its children, before it becomes WM_KEYDOWN: the
  // frame translates its accelerators here. True when taken.
  virtual bool PreTranslateKey(UINT virtualKey, bool control, bool shift, bool alt);
  // The window key code of a Qt key; 0 for keys without one.
  static UINT VirtualKeyOf(int qtKey);
  // The default handling of a message no map entry took.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: routes the command (OnCmdMsg); true when a handler took it.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // Called after WM_DESTROY when the handle is gone; frames and views delete themselves here.
  virtual void PostNcDestroy() {}
  // Makes the Qt widget that shows this window; frames and controls make their own.
  virtual QWidget* CreateWidget(QWidget* parentWidget);
  // The part of the widget where the client area lies, in widget coordinates.
  virtual CRect ClientAreaInWidget() const;
  // The height the window shows of a child rectangle it is given: all of it, but a drop-down
  // combo box shows its closed field (the rest is the height of its list).
  virtual int ShownHeight(int height) const { return height; }
  // Erases the client area with the window's background (the window colour).
  virtual void EraseBackground();

  uint32_t m_style = 0;
  uint32_t m_exStyle = 0;
  bool m_maximizedState = false;
  CRect m_normalRect;

 private:
  friend class WndWidget;
  friend class CFrameWnd;
  void ResizeSurface();
  void PaintNow();
  // Posts the invalidation to the window's thread when called on another (true), else false.
  bool InvalidatedFromAnotherThread(bool erase);

  QWidget* m_widget = nullptr;
  CWnd* m_parent = nullptr;
  std::vector<CWnd*> m_children;
  UINT m_id = 0;
  std::unique_ptr<QImage> m_surface;  // never null; held apart so the header needs no Qt
  std::unique_ptr<WindowIcons> m_icons;  // made at the first SetIcon
  // The client size the image has, or is made at once asked for.
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  bool m_eraseNeeded = false;  // the image starts erased; Invalidate(true) asks again
  bool m_acceptFiles = false;
  std::string m_text;
  std::shared_ptr<CFont> m_font;
};

}  // namespace framework
