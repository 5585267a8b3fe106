#pragma once
// Test helpers for real windows: an Xvfb display of its own, and the line a test window prints
// once its view has reached the screen.
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/frame_wnd.h"
#include "framework/gdi_types.h"
#include "framework/view.h"
#include "framework/wnd.h"
#include "platform/qt_message_pump.h"
#include "support/child_process.h"

namespace screentest {

// Xvfb on a free display, which it names when it is ready for clients; empty Name() when it did
// not start.
class VirtualDisplay {
 public:
  // depth: bits a pixel (8 gives a palette screen).
  explicit VirtualDisplay(const std::string& size, int depth = 24)
      : m_server("Xvfb", {"-displayfd", "1", "-screen", "0", size + "x" + std::to_string(depth), "-nolisten", "tcp"}) {
    std::string number;
    if (m_server.Started() && m_server.ReadLine(number, 20000)) m_name = ":" + number;
  }
  const std::string& Name() const { return m_name; }

  // The whole screen as another program (ImageMagick's import) captured it, saved in the folder;
  // null on failure.
  QImage Capture(const std::string& folder) const {
    const std::string shot = folder + "screen.png";
    const std::string command = "import -display " + m_name + " -window root png:" + shot;
    if (std::system(command.c_str()) != 0) return {};
    return QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
  }

 private:
  testsupport::ChildProcess m_server;
  std::string m_name;
};

// A pixel of a screenshot or of a window's own image, as the framework's colour.
inline framework::COLORREF PixelAt(const QImage& image, int x, int y) {
  const QRgb pixel = image.pixel(x, y);
  return framework::RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// False when the window is not exposed yet (a paint before that reached no screen: the caller
// paints again); true once everything drawn so far has reached the display server.
inline bool PaintedOnScreen(framework::CWnd& window) {
  QWindow* shown = window.Widget()->window()->windowHandle();
  if (!shown || !shown->isExposed()) return false;
  QGuiApplication::sync();
  return true;
}

// Prints "ready X Y WIDTH HEIGHT" (the view's client area on the screen) when the view's window
// is exposed, once everything drawn has reached the display server; false when it is not exposed
// yet, and a paint before would have reached no screen.
inline bool PrintReadyWhenExposed(framework::CWnd& view) {
  if (!PaintedOnScreen(view)) return false;
  framework::CPoint origin;
  view.ClientToScreen(origin);
  framework::CRect client;
  view.GetClientRect(client);
  std::printf("ready %d %d %d %d\n", origin.x, origin.y, client.Width(), client.Height());
  std::fflush(stdout);
  return true;
}

// A view that prints the ready line once, after its first paint that reached the screen: a
// derived view draws and then calls ReportPainted, and chains its message map to StaticMap.
class ReportingView : public framework::CView {
 public:
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap() {
    static const framework::MessageMap map(framework::CView::StaticMap(),
                                           {framework::MapMessage<ReportingView>(platform::WM_APP, &ReportingView::OnPainted)});
    return &map;
  }

 protected:
  void ReportPainted() {
    if (m_reported) return;
    m_reported = true;
    PostMessage(platform::WM_APP);
  }

 private:
  platform::LRESULT OnPainted(platform::WPARAM, platform::LPARAM) {
    if (!PrintReadyWhenExposed(*this)) {
      m_reported = false;
      Invalidate(false);
    }
    return 0;
  }
  bool m_reported = false;
};

// A frame at a given place and size.
class PlacedFrame : public framework::CFrameWnd {
 public:
  explicit PlacedFrame(const framework::CRect& place) : m_place(place) {}
  bool PreCreateWindow(framework::CREATESTRUCT& cs) override {
    cs.x = m_place.left, cs.y = m_place.top, cs.cx = m_place.Width(), cs.cy = m_place.Height();
    return true;
  }

 private:
  framework::CRect m_place;
};

// Shows the view in a frame with that title, place and size, and runs the message loop; 1 when
// the windows could not be made.
inline int RunViewInFrame(const std::string& title, const framework::CRect& place, framework::CView* view) {
  auto* frame = new PlacedFrame(place);
  frame->SetTitle(title);
  if (!frame->LoadFrame(1)) return 1;
  framework::CRect client;
  frame->GetClientRect(client);
  if (!view->Create("", framework::WS_CHILD | framework::WS_VISIBLE, client, frame, framework::AFX_IDW_PANE_FIRST)) return 1;
  frame->SetActiveView(view);
  frame->ShowWindow(framework::SW_SHOWNORMAL);
  return platform::RunMessageLoop();
}

}  // namespace screentest
