#include "app/dialogs/splash_window.h"

#include "faceplate/gdi_helpers.h"
#include "app/test_trace.h"
#include "framework/dc.h"
#include "framework/input_prefilter.h"
#include "framework/win_app.h"
#include "resources/face_bitmap_ids.h"

namespace app {

namespace {

constexpr uintptr_t kHideTimer = 1;
constexpr unsigned kHideAfterMs = 1500;

bool g_splashEnabled = false;             // user-interface thread only
CSplashWindow* g_splashWindow = nullptr;  // user-interface thread only

bool IsPress(platform::UINT message) {
  switch (message) {
    case platform::WM_KEYDOWN:
    case framework::WM_SYSKEYDOWN:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case framework::WM_MBUTTONDOWN:
    case framework::WM_NCLBUTTONDOWN:
    case framework::WM_NCRBUTTONDOWN:
    case framework::WM_NCMBUTTONDOWN: return true;
    default: return false;
  }
}

std::string PlaceText(const framework::CRect& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.Width()) + " " +
         std::to_string(rect.Height());
}

}  // namespace

const framework::MessageMap* CSplashWindow::GetMessageMap() const {
  static const framework::MessageMap map(framework::CWnd::StaticMap(), {
      framework::MapMessage<CSplashWindow>(platform::WM_CREATE, &CSplashWindow::OnCreate),
      framework::MapMessage<CSplashWindow>(platform::WM_PAINT, &CSplashWindow::OnPaint),
      framework::MapMessage<CSplashWindow>(platform::WM_TIMER, &CSplashWindow::OnTimer),
  });
  return &map;
}

void CSplashWindow::EnableSplash(bool enable) { g_splashEnabled = enable; }

CSplashWindow* CSplashWindow::Current() { return g_splashWindow; }

void CSplashWindow::ShowSplash(framework::CWnd* parent) {
  if (!g_splashEnabled || g_splashWindow) return;
  auto* splash = new CSplashWindow();
  g_splashWindow = splash;
  if (!splash->CreateOver(parent)) {
    // A window that was made and went again has deleted its object already.
    if (g_splashWindow == splash) delete splash;
    return;
  }
  splash->UpdateWindow();
}

bool CSplashWindow::HideOnInput(const platform::MSG* message) {
  if (!g_splashWindow || !message || !IsPress(message->message)) return false;
  // Only a press on the splash or on the window it stands over is spent on hiding it: one on
  // a question open meanwhile is the user's answer to it.
  framework::CWnd* main = framework::AfxGetMainWnd();
  framework::CWnd* over = g_splashWindow->m_centreOn;
  const bool spent = message->hwnd == g_splashWindow->m_hWnd || (main && message->hwnd == main->m_hWnd) ||
                     (over && message->hwnd == over->m_hWnd);
  g_splashWindow->HideSplashScreen();
  return spent;
}

CSplashWindow::~CSplashWindow() {
  if (g_splashWindow == this) g_splashWindow = nullptr;
}

bool CSplashWindow::CreateOver(framework::CWnd* parent) {
  if (!m_bitmap.LoadBitmap(IDB_SPLASH)) return false;
  m_centreOn = parent;
  const framework::CSize size = m_bitmap.GetSize();
  if (!CreateEx(0, "", framework::WS_POPUP, framework::CRect{0, 0, size.cx, size.cy}, parent, 0)) return false;
  // Owned by the frame, so that whatever raises the frame (opening a file, a first run's
  // question) raises the splash with it. Owned before it is shown: a window manager reads the
  // owner as the window appears.
  KeepAboveOwner(parent);
  ShowWindow(framework::SW_SHOW);
  return true;
}

framework::CRect CSplashWindow::CentreOn(framework::CWnd* over) {
  framework::CRect window;
  GetWindowRect(window);
  framework::CRect frame = window;
  if (over && over->GetSafeHwnd()) over->GetWindowRect(frame);
  const int x = frame.left + (frame.Width() - window.Width()) / 2;
  const int y = frame.top + (frame.Height() - window.Height()) / 2;
  MoveWindow(x, y, window.Width(), window.Height(), false);
  TraceForTests("splash " + PlaceText(framework::CRect{x, y, x + window.Width(), y + window.Height()}) + " over " +
                PlaceText(frame));
  return frame;
}

platform::LRESULT CSplashWindow::OnCreate(platform::WPARAM, platform::LPARAM) {
  CentreOn(m_centreOn);
  SetTimer(kHideTimer, kHideAfterMs);
  return 0;
}

void CSplashWindow::KeepAbove() {
  if (!g_splashWindow) return;
  framework::CWnd* main = framework::AfxGetMainWnd();
  g_splashWindow->CentreOn(main ? main : g_splashWindow->m_centreOn);
  g_splashWindow->SetForegroundWindow();
  TraceForTests("splash above");
}

platform::LRESULT CSplashWindow::OnPaint(platform::WPARAM, platform::LPARAM) {
  framework::CPaintDC dc(this);
  DrawBitmap(&dc, &m_bitmap, nullptr, 0, 0);
  TraceForTests("splash painted");
  return 0;
}

platform::LRESULT CSplashWindow::OnTimer(platform::WPARAM id, platform::LPARAM) {
  if (id == kHideTimer) HideSplashScreen();
  return 0;
}

void CSplashWindow::HideSplashScreen() {
  KillTimer(kHideTimer);
  TraceForTests("splash hidden");
  // The window's end deletes this object.
  DestroyWindow();
  if (framework::CWnd* main = framework::AfxGetMainWnd()) main->UpdateWindow();
}

}  // namespace app
