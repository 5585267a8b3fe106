// Image lists with masks drawn pixel by pixel, the drag image that follows the mouse over any
// window, the mouse capture that a drag holds, and files dropped on a window by other programs.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/dc.h"
#include "framework/image_list.h"
#include "framework/wnd.h"
#include "gdi_canvas.h"
#include "support/scoped_locale.h"

using namespace framework;
using frameworktest::Canvas;

namespace {

constexpr COLORREF kRed = RGB(200, 20, 20), kBlue = RGB(20, 20, 200), kGround = RGB(90, 90, 90);

// Two 4x4 images side by side: red and blue; the masks leave the top-left 2x2 of each
// transparent (white).
void MakeStrip(CBitmap& image, CBitmap& mask) {
  // The strip is twice as wide as the list's 4-pixel images, so one Add of it yields two images,
  // red at index 0 and blue at index 1.
  image.CreateBitmap(8, 4);
  mask.CreateBitmap(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      image.Image().setPixel(x, y, x < 4 ? qRgb(200, 20, 20) : qRgb(20, 20, 200));
      // Pixels clear only where x within each 4-wide image is 0 or 1 and y is 0 or 1; for example
      // x=5,y=1 gives 5%4=1 and is clear, while x=6 gives 2 and is opaque.
      const bool clear = (x % 4) < 2 && y < 2;
      mask.Image().setPixel(x, y, clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
}

// Records every message it receives, in order, and the names of any dropped files. It then hands
// each message on to CWnd, so the default handling still runs.
class DragWindow final : public CWnd {
 public:
  std::vector<UINT> messages;
  std::vector<std::string> dropped;
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    if (message == platform::WM_DROPFILES) {
      auto drop = reinterpret_cast<HDROP>(wParam);
      // Asking for index 0xFFFFFFFF with no buffer returns the number of files rather than a name.
      const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // Each name's length is asked first; the extra character holds the terminating null that
        // the second call writes, and pop_back removes it so the names compare equal to plain
        // strings.
        std::string name(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
        DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size()));
        name.pop_back();
        dropped.push_back(name);
      }
    }
    return CWnd::WindowProc(hwnd, message, wParam, lParam);
  }
};

}  // namespace

TEST(ImageList, ImagesAreDrawnThroughTheirMasks) {
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 0));
  CBitmap image, mask;
  MakeStrip(image, mask);
  EXPECT_EQ(list.Add(&image, &mask), 0);
  EXPECT_EQ(list.GetImageCount(), 2);
  // Indices 0 and 1 are already taken, so the second strip starts at 2 even though the list was
  // created for one image with no growth step.
  EXPECT_EQ(list.Add(&image, &mask), 2) << "the list grows past its initial size";
  struct Case {
    const char* name;
    int index;
    UINT style;
    COLORREF clear, drawn;
  };
  // Drawn at 1,1, canvas pixels 1,1 and 2,2 fall on image pixels 0,0 and 1,1 in the clear corner.
  // Canvas pixels 3,1 and 4,4 fall on image pixels 2,0 and 3,3, which are opaque. With ILD_MASK
  // the mask itself shows: white where clear, black where opaque.
  const Case cases[] = {
      {"first, transparent", 0, ILD_TRANSPARENT, kGround, kRed},
      {"second, normal without a background colour", 1, ILD_NORMAL, kGround, kBlue},
      {"the mask itself", 1, ILD_MASK, RGB(255, 255, 255), RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(6, 6);
    canvas.dc.FillSolidRect(CRect{0, 0, 6, 6}, kGround);
    ASSERT_TRUE(list.Draw(&canvas.dc, c.index, CPoint{1, 1}, c.style));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), c.clear);
    EXPECT_EQ(canvas.dc.GetPixel(2, 2), c.clear);
    EXPECT_EQ(canvas.dc.GetPixel(3, 1), c.drawn);
    EXPECT_EQ(canvas.dc.GetPixel(4, 4), c.drawn);
    // The image covers canvas pixels 1 to 4, so 5,5 must keep the ground colour.
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), kGround) << "outside the image";
  }
  Canvas canvas(4, 4);
  // Two strips made four images, indices 0 to 3, so index 4 is one past the end.
  EXPECT_FALSE(list.Draw(&canvas.dc, 4, CPoint{0, 0}, ILD_NORMAL));
  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(list.GetImageCount(), 3);
  EXPECT_EQ(list.ImagePixels(0).pixel(3, 3) & 0xFFFFFF, qRgb(20, 20, 200) & 0xFFFFFF) << "the second moved to the front";
}

TEST(ImageList, AMaskColourMakesThePixelsOfThatColourTransparent) {
  CImageList list;
  ASSERT_TRUE(list.Create(2, 1, ILC_MASK, 1, 0));
  CBitmap image;
  image.CreateBitmap(2, 1);
  image.Image().setPixel(0, 0, qRgb(255, 0, 255));
  image.Image().setPixel(1, 0, qRgb(1, 2, 3));
  // Passing a colour instead of a mask bitmap makes every pixel of that colour transparent. Here
  // the magenta pixel shows the ground and the other pixel keeps its own colour.
  ASSERT_EQ(list.Add(&image, RGB(255, 0, 255)), 0);
  Canvas canvas(2, 1);
  canvas.dc.FillSolidRect(CRect{0, 0, 2, 1}, kGround);
  list.Draw(&canvas.dc, 0, CPoint{0, 0}, ILD_TRANSPARENT);
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), kGround);
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(1, 2, 3));
}

TEST(ImageListDrag, TheDragImageBeginsMovesOverTheLockWindowAndEnds) {
  CImageList list;
  list.Create(4, 4, ILC_MASK, 2, 0);
  CBitmap image, mask;
  MakeStrip(image, mask);
  list.Add(&image, &mask);
  DragWindow window;
  ASSERT_TRUE(window.Create("drag", 0, CRect{100, 80, 300, 200}, nullptr, 0));
  CRect frame;
  window.GetWindowRect(frame);

  EXPECT_FALSE(CImageList::DragMove(CPoint{1, 1})) << "no drag yet";
  // Starts a drag of image 1 with hotspot 2,3. The hotspot is subtracted from each point, which is
  // why the expected top-left below is the point minus 2,3.
  ASSERT_TRUE(ImageList_BeginDrag(&list, 1, 2, 3));
  EXPECT_TRUE(CImageList::GetDragState().dragging);
  EXPECT_FALSE(CImageList::GetDragState().shown) << "shown only once it enters a window";
  ASSERT_TRUE(ImageList_DragEnter(window.GetSafeHwnd(), 10, 20));
  struct Step {
    CPoint point;
  };
  // Points are relative to the window's frame from GetWindowRect. The last point lies outside the
  // window, yet the image is still shown and placed.
  const Step steps[] = {{{10, 20}}, {{50, 5}}, {{-30, 400}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.point.x);
    ImageList_DragMove(step.point.x, step.point.y);
    const auto state = CImageList::GetDragState();
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.screenTopLeft, (CPoint{frame.left + step.point.x - 2, frame.top + step.point.y - 3}));
    EXPECT_EQ(state.size, (CSize{4, 4}));
  }
  // Hiding and reshowing leaves the drag running; only DragLeave and EndDrag change the state
  // after it.
  ImageList_DragShowNolock(false);
  EXPECT_FALSE(CImageList::GetDragState().shown);
  ImageList_DragShowNolock(true);
  ImageList_DragLeave(window.GetSafeHwnd());
  EXPECT_FALSE(CImageList::GetDragState().shown);
  ImageList_EndDrag();
  EXPECT_FALSE(CImageList::GetDragState().dragging);
  EXPECT_FALSE(ImageList_BeginDrag(&list, 5, 0, 0)) << "no such image";
}

TEST(ImageListDrag, ADragEndsWhenItsCaptureEndsByTheButtonEscapeOrAModalWindow) {
  CImageList list;
  list.Create(4, 4, ILC_MASK, 2, 0);
  CBitmap image, mask;
  MakeStrip(image, mask);
  list.Add(&image, &mask);
  DragWindow window;
  ASSERT_TRUE(window.Create("drag", 0, CRect{0, 0, 200, 100}, nullptr, 0));
  window.ShowWindow(SW_SHOW);

  struct Case {
    const char* name;
    std::function<void()> end;
  };
  // An application-modal widget; showing it, even briefly, must take the capture away and end the
  // drag.
  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  const Case cases[] = {
      {"the holder releases it at the button's release", [] { ReleaseCapture(); }},
      {"Escape", [&] {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(window.Widget(), &key);
       }},
      {"a modal window opens", [&] {
         modal.show();
         modal.hide();
       }},
  };
  // Each case starts its own drag and capture. Whichever way the capture ends, the drag must end
  // with it and the window must get exactly one WM_CAPTURECHANGED. Clearing the messages first
  // keeps that count per case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.messages.clear();
    ASSERT_TRUE(list.BeginDrag(0, CPoint{0, 0}));
    CImageList::DragEnter(&window, CPoint{5, 5});
    window.SetCapture();
    ASSERT_EQ(CWnd::GetCapture(), &window);
    c.end();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(CImageList::GetDragState().dragging);
    EXPECT_EQ(std::count(window.messages.begin(), window.messages.end(), platform::WM_CAPTURECHANGED), 1);
  }
  // Escape without a capture is an ordinary key.
  window.messages.clear();
  // With no capture and no drag left, Escape reaches the window as one ordinary WM_KEYDOWN.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window.Widget(), &key);
  EXPECT_EQ(std::count(window.messages.begin(), window.messages.end(), platform::WM_KEYDOWN), 1);
}

TEST(DroppedFiles, AUriListFromAnotherProgramArrivesAsDropFilesWithItsLocalPaths) {
  DragWindow window;
  ASSERT_TRUE(window.Create("drop", 0, CRect{0, 0, 200, 100}, nullptr, 0));
  // Without this call a drop gives the window no file names, as the last part of the test shows.
  window.DragAcceptFiles(true);
  QMimeData data;
  // As a file manager offers them: CRLF-separated URIs, percent-encoded, with a comment line.
  data.setData("text/uri-list",
               "# from a file manager\r\nfile:///music/Blue%20Train.MP3\r\nhttp://example.com/x.mp3\r\nfile:///music/caf%C3%A9.WAV\r\n");
  // Paths arrive as the player holds them, in its code page: Windows-1252 where the locale names
  // no character set, UTF-8 in a UTF-8 locale.
  using Expected = std::pair<const char*, const char*>;
  for (const auto& [name, cafe] : {Expected{"en_US", "/music/caf\xE9.WAV"}, Expected{"C.UTF-8", "/music/caf\xC3\xA9.WAV"}}) {
    SCOPED_TRACE(name);
    testsupport::ScopedLocale locale(name);
    window.dropped.clear();
    // The drag must be accepted on entering for the drop that follows; sendEvent delivers both at
    // once.
    QDragEnterEvent enter(QPoint(12, 7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(12, 7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &drop);
    // The comment line and the http URI are left out; percent-encoding is decoded, so %20 becomes
    // a space.
    EXPECT_EQ(window.dropped, (std::vector<std::string>{"/music/Blue Train.MP3", cafe}));
  }

  // A window that does not accept files gets nothing.
  window.dropped.clear();
  window.DragAcceptFiles(false);
  // After DragAcceptFiles(false), the same data dropped again must add no names.
  QDropEvent again(QPointF(12, 7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.Widget(), &again);
  EXPECT_TRUE(window.dropped.empty());
}
