// DIBs of every depth against Qt's own BMP reader, word-broken text read back from the image,
// cursors and mouse capture.
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

#include "support/le_bytes.h"

#include "framework/control_messages.h"
#include "framework/cursor.h"
#include "framework/dib.h"
#include "framework/remote_messages.h"
#include "framework/resource/resource_module.h"
#include "framework/wnd.h"
#include "gdi_canvas.h"
#include "support/app_resource_module_scope.h"

using namespace framework;
using frameworktest::Canvas;

namespace {

using testsupport::PutLe16;
using testsupport::PutLe32;

// A packed DIB of that depth: colour table (indexed depths) and rows padded to 4 bytes, each
// pixel's value from a formula; negative height for top-down.
std::vector<uint8_t> MakeDib(int width, int height, int bits) {
  // A negative height only marks the rows as top-down; the number of rows is the same.
  int rows = std::abs(height);
  std::vector<uint8_t> dib;
  // A 40-byte BITMAPINFOHEADER begins with its size, width and height; a negative height is stored
  // as its two's-complement bits.
  PutLe32(dib, 40), PutLe32(dib, static_cast<uint32_t>(width)), PutLe32(dib, static_cast<uint32_t>(height));
  // One plane and the pixel depth.
  PutLe16(dib, 1), PutLe16(dib, static_cast<uint32_t>(bits));
  // No compression, no image size, two resolution fields, and zero counts of used and important
  // colours, which makes the indexed depths carry a full table.
  PutLe32(dib, 0), PutLe32(dib, 0), PutLe32(dib, 2835), PutLe32(dib, 2835), PutLe32(dib, 0), PutLe32(dib, 0);
  // A full table of 1 << bits entries in blue, green, red, reserved order; green is 255 - i, so
  // each index has its own colour, and the casts wrap the 8-bit products.
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) dib.insert(dib.end(), {static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 17), 0});
  // Each row is padded to the stride; 3 pixels at 24 bits fill 9 bytes, and the rest is padding.
  size_t stride = DibStride(width, bits);
  for (int r = 0; r < rows; ++r) {
    std::vector<uint8_t> line(stride, 0);
    for (int x = 0; x < width; ++x) {
      // The value varies with both column and row, so swapped rows or columns show.
      uint32_t v = static_cast<uint32_t>(x * 7 + r * 13 + x * r);
      if (bits == 24) {
        // 24-bit pixels are stored blue, green, red: blue = v, green = v >> 3 and red = x, each
        // cut to a byte.
        line[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(v), line[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(v >> 3),
                                     line[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(x);
      } else {
        // The low bits of v give the colour-table index.
        uint32_t index = v & ((1u << bits) - 1);
        size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
        // Pixels are packed from the high bit down: at 4 bits, x = 0 shifts by 4 into the high
        // nibble and x = 1 by 0 into the low nibble; at 1 bit, x = 0 shifts by 7.
        line[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
      }
    }
    // Rows are stored in the order built; with a positive height the first stored row is the
    // bottom of the image, with a negative height the top.
    dib.insert(dib.end(), line.begin(), line.end());
  }
  return dib;
}

// Qt's BMP reader on the same DIB behind a file header.
QImage ReadWithQt(const std::vector<uint8_t>& dib, int bits) {
  // The 14-byte BMP file header: signature, file size, two reserved 16-bit words written as one
  // zero 32-bit value, and the offset of the pixels.
  std::vector<uint8_t> file{'B', 'M'};
  PutLe32(file, static_cast<uint32_t>(14 + dib.size())), PutLe32(file, 0);
  // The pixels start after the file header, the 40-byte info header and the colour table: at 8
  // bits, 14 + 40 + 1024 = 1078.
  PutLe32(file, static_cast<uint32_t>(14 + 40 + (bits <= 8 ? 4 << bits : 0)));
  file.insert(file.end(), dib.begin(), dib.end());
  QImage image;
  image.loadFromData(file.data(), static_cast<int>(file.size()), "BMP");
  // Converted to one format so pixel() gives comparable values at every depth.
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(GdiDibs, EveryDepthAndRowOrderAtWidths1And3And317MatchesQtsReader) {
  for (int bits : {1, 4, 8, 24})
    for (int width : {1, 3, 317})
      for (int height : {5, -5}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << width << " x " << height);
        std::vector<uint8_t> dib = MakeDib(width, height, bits);
        QImage reference = ReadWithQt(dib, bits);
        ASSERT_EQ(reference.width(), width);
        // Both row orders describe 5 rows.
        ASSERT_EQ(reference.height(), 5);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
        // Offset of the pixels within the packed DIB: the header plus the colour table for indexed
        // depths.
        size_t bitsAt = 40 + (bits <= 8 ? 4u << bits : 0);
        // SetDIBits into a bitmap, CreateDIBitmap and the packed form all agree with Qt.
        Canvas canvas(width, 5);
        // Given the size of the pixel data, SetDIBits returns the number of rows set, here all 5.
        ASSERT_EQ(SetDIBits(&canvas.dc, &canvas.bitmap, 0, 5, dib.data() + bitsAt, info, DIB_RGB_COLORS, dib.size() - bitsAt), 5);
        std::unique_ptr<CBitmap> made(
            CreateDIBitmap(&canvas.dc, &info->bmiHeader, CBM_INIT, dib.data() + bitsAt, info, DIB_RGB_COLORS, dib.size() - bitsAt));
        ASSERT_TRUE(made);
        CBitmap packed;
        ASSERT_TRUE(packed.FromDib(dib.data(), dib.size()));
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < width; ++x) {
            QRgb want = reference.pixel(x, y);
            // The canvas gives a COLORREF, so the Qt pixel is taken apart into its channels; the
            // two bitmaps' images compare as QRgb directly.
            ASSERT_EQ(canvas.dc.GetPixel(x, y), RGB(qRed(want), qGreen(want), qBlue(want))) << x << "," << y;
            ASSERT_EQ(made->Image().pixel(x, y), want) << x << "," << y;
            ASSERT_EQ(packed.Image().pixel(x, y), want) << x << "," << y;
          }
        // Bits that end before the rows do are refused.
        EXPECT_EQ(SetDIBits(&canvas.dc, &canvas.bitmap, 0, 5, dib.data() + bitsAt, info, DIB_RGB_COLORS, dib.size() - bitsAt - 1), 0);
        EXPECT_FALSE(packed.FromDib(dib.data(), dib.size() - 1));
      }
}

TEST(GdiDibs, PartOfTheRowsCountedFromTheBottom) {
  std::vector<uint8_t> dib = MakeDib(3, 4, 8);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  // For 8 bits the pixels follow the 40-byte header and a 256-entry table of 4 bytes each.
  const uint8_t* bits = dib.data() + 40 + 1024;
  Canvas canvas(3, 4);
  canvas.Fill(RGB(1, 2, 3));
  // DIB rows 1 and 2 (from the bottom) are image rows 2 and 1.
  ASSERT_EQ(SetDIBits(&canvas.dc, &canvas.bitmap, 1, 2, bits + DibStride(3, 8), info, DIB_RGB_COLORS), 2);
  CBitmap whole;
  // The whole DIB, decoded once, gives the expected colours of the two rows.
  whole.FromDib(dib.data(), dib.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      QRgb p = whole.Image().pixel(x, y);
      ASSERT_EQ(canvas.dc.GetPixel(x, y), y == 1 || y == 2 ? RGB(qRed(p), qGreen(p), qBlue(p)) : RGB(1, 2, 3)) << x << "," << y;
    }
}

namespace {

// The bounding box of pixels that differ from white.
CRect InkBox(CDC& dc, int width, int height) {
  // The box starts inverted, so the first ink pixel sets all four edges; with no ink it comes back
  // unchanged, with left past right.
  CRect box{1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dc.GetPixel(x, y) != RGB(255, 255, 255))
        box.left = std::min(box.left, x), box.top = std::min(box.top, y), box.right = std::max(box.right, x + 1),
        box.bottom = std::max(box.bottom, y + 1);
  return box;
}

}  // namespace

TEST(GdiText, WordBreakAndCalcRectAgreeWithWhatDrawingCovers) {
  struct Row {
    const char* text;
    int width;
    int lines;
  };
  const unsigned format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  // A line count of 0 means only "at least two lines" is checked, for text whose count depends on
  // the font's widths.
  const Row rows[] = {
      {"short", 200, 1},
      {"two words", 40, 2},
      {"Supercalifragilisticexpialidocious", 60, 0},  // wider than the rectangle: broken inside
      {"a b c d e f g h", 30, 0},
      {"first\nsecond", 200, 2},
      {"&&", 200, 1},
  };
  CFont font;
  // At height 16 each line should take 16 pixels, which the checks on the measured height rely on.
  font.CreateFont(16, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Canvas canvas(300, 300);
    canvas.Fill(RGB(255, 255, 255));
    canvas.dc.SelectObject(&font);
    // The rectangle starts with zero height; DT_CALCRECT sets its size to that of the text.
    CRect measured{10, 10, 10 + row.width, 10};
    int height = canvas.dc.DrawText(row.text, measured, format | DT_CALCRECT);
    EXPECT_EQ(height, measured.Height());
    EXPECT_EQ(height % 16, 0);
    if (row.lines) EXPECT_EQ(height, 16 * row.lines);
    else EXPECT_GE(height, 32);
    // Even a word wider than the rectangle is broken so that no line is wider than the given
    // width.
    EXPECT_LE(measured.Width(), row.width);
    // Drawn opaque: the background colour covers each line's cell, so the ink's box is the
    // union of the lines.
    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.SetBkColor(RGB(250, 0, 0));
    // The drawing rectangle is 280 pixels tall, so no row's lines are cut off at the bottom.
    CRect drawn{10, 10, 10 + row.width, 290};
    EXPECT_EQ(canvas.dc.DrawText(row.text, drawn, format), height);
    EXPECT_EQ(InkBox(canvas.dc, 300, 300), measured);
  }
}

TEST(GdiCursors, StandardAndResourceCursorsAreShown) {
  HCURSOR wait = LoadStandardCursor(IDC_WAIT), arrow = LoadStandardCursor(IDC_ARROW);
  ASSERT_TRUE(wait && arrow);
  // Loading the same standard cursor again gives the same handle.
  EXPECT_EQ(LoadStandardCursor(IDC_WAIT), wait);
  EXPECT_EQ(LoadStandardCursor(12345), nullptr);
  // SetCursor returns the cursor shown before, none at first, and shows the new one as Qt's
  // override cursor.
  EXPECT_EQ(SetCursor(wait), nullptr);
  ASSERT_TRUE(QGuiApplication::overrideCursor());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(SetCursor(arrow), wait);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);

  // A 4 x 4 cursor resource with its hot spot at (1, 2): 1-bit colour rows, then the AND mask.
  std::vector<uint8_t> file;
  // Directory header: reserved 0, type 2 for a cursor, and one image.
  PutLe16(file, 0), PutLe16(file, 2), PutLe16(file, 1);
  // Entry: width 4, height 4, 2 colours, reserved 0.
  file.insert(file.end(), {4, 4, 2, 0});
  // In a cursor entry these two fields hold the hot spot, (1, 2).
  PutLe16(file, 1), PutLe16(file, 2);
  // Info header, two-entry colour table, then four 4-byte rows each of colour and mask.
  size_t dibSize = 40 + 8 + 16 + 16;
  // Image size, then its offset: the 6-byte header plus the 16-byte entry gives 22.
  PutLe32(file, static_cast<uint32_t>(dibSize)), PutLe32(file, 22);
  // The height is 8, twice the cursor's, because the colour rows and the mask rows are stacked; 1
  // bit per pixel.
  PutLe32(file, 40), PutLe32(file, 4), PutLe32(file, 8), PutLe16(file, 1), PutLe16(file, 1);
  for (int i = 0; i < 6; ++i) PutLe32(file, 0);
  file.insert(file.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  for (int r = 0; r < 4; ++r) file.insert(file.end(), {0xF0, 0, 0, 0});  // colour: white
  for (int r = 0; r < 4; ++r) file.insert(file.end(), {0x30, 0, 0, 0});  // mask: right half shows the screen
  ResourceSet set;
  set.cursors[901] = file;
  // Only 30 bytes: the 22-byte header and entry plus 8 bytes of the image, so loading must fail.
  set.cursors[902] = std::vector<uint8_t>(file.begin(), file.begin() + 30);  // cut
  HCURSOR custom;
  {
    // The scope makes this set the module that LoadCursor reads; the loaded handle stays usable
    // after the scope ends.
    testsupport::AppResourceModuleScope cursors(std::make_shared<ResourceModule>(set));
    custom = LoadCursor(901);
    EXPECT_EQ(LoadCursor(902), nullptr);
    EXPECT_EQ(LoadCursor(903), nullptr);
  }
  ASSERT_TRUE(custom);
  CursorShape shape = ShapeOf(custom);
  EXPECT_EQ(shape.width, 4);
  EXPECT_EQ(shape.hotSpotX, 1);
  EXPECT_EQ(shape.hotSpotY, 2);
  SetCursor(custom);
  EXPECT_EQ(GetCursor(), custom);
  EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(1, 2));
  QImage shown = QGuiApplication::overrideCursor()->pixmap().toImage();
  ASSERT_EQ(shown.width(), 4);
  EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(shown.pixel(3, 0)), 255);  // white under the mask: shown (the inverted screen)
  // A null cursor removes Qt's override cursor.
  SetCursor(nullptr);
  EXPECT_FALSE(QGuiApplication::overrideCursor());
}

namespace {

class MouseWindow : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    // Built once and chained to CWnd's map, so other messages go on to CWnd.
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<MouseWindow>(platform::WM_MOUSEMOVE, &MouseWindow::OnMouse),
        MapMessage<MouseWindow>(platform::WM_CAPTURECHANGED, &MouseWindow::OnCaptureChanged),
    });
    return &map;
  }
  LRESULT OnMouse(WPARAM keys, LPARAM l) {
    // GET_X_LPARAM and GET_Y_LPARAM read the words as signed, so points left of or above the
    // window come out negative.
    moves.push_back({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    moveKeys.push_back(keys);
    return 0;
  }
  LRESULT OnCaptureChanged(WPARAM, LPARAM) {
    ++captureLost;
    return 0;
  }
  std::vector<CPoint> moves;
  std::vector<WPARAM> moveKeys;
  int captureLost = 0;
};

void MoveOver(QWidget* widget, QPoint at) {
  // The event carries both the point within the widget and its screen position; sendEvent delivers
  // it before returning, so moves can be checked right after.
  QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(GdiCursors, ACapturingWindowGetsEveryMouseMessageInItsOwnCoordinates) {
  MouseWindow a, b;
  ASSERT_TRUE(a.Create("a", WS_VISIBLE, CRect{100, 100, 200, 200}, nullptr, 0));
  ASSERT_TRUE(b.Create("b", WS_VISIBLE, CRect{300, 100, 400, 200}, nullptr, 0));
  MoveOver(b.Widget(), QPoint(5, 6));
  ASSERT_EQ(b.moves.size(), 1u);
  EXPECT_EQ(b.moves[0], (CPoint{5, 6}));

  // SetCapture returns the window that held the capture before, none at first.
  EXPECT_EQ(a.SetCapture(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), &a);
  // While a holds the capture, a move over b goes to a, and b records nothing new.
  MoveOver(b.Widget(), QPoint(5, 6));
  EXPECT_EQ(b.moves.size(), 1u);
  ASSERT_EQ(a.moves.size(), 1u);
  // The point is moved from b's coordinates to the screen and then to a's.
  QPoint expected = a.Widget()->mapFromGlobal(b.Widget()->mapToGlobal(QPoint(5, 6)));
  EXPECT_EQ(a.moves[0], (CPoint{expected.x(), expected.y()}));

  // Moving the capture to b tells a once, with WM_CAPTURECHANGED.
  EXPECT_EQ(b.SetCapture(), &a);
  EXPECT_EQ(a.captureLost, 1);
  // Releasing tells the holder, b, that it lost the capture.
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(b.captureLost, 1);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  MoveOver(b.Widget(), QPoint(7, 8));
  EXPECT_EQ(b.moves.back(), (CPoint{7, 8}));
  // A destroyed window gives the capture up.
  a.SetCapture();
  a.DestroyWindow();
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  b.DestroyWindow();
}

namespace {

// Writes down the button messages it gets.
class ButtonWindow : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<ButtonWindow>(platform::WM_LBUTTONDOWN, &ButtonWindow::OnLeftDown),
        MapMessage<ButtonWindow>(platform::WM_LBUTTONUP, &ButtonWindow::OnLeftUp),
        MapMessage<ButtonWindow>(platform::WM_LBUTTONDBLCLK, &ButtonWindow::OnLeftDouble),
        MapMessage<ButtonWindow>(platform::WM_RBUTTONDOWN, &ButtonWindow::OnRightDown),
        MapMessage<ButtonWindow>(platform::WM_RBUTTONUP, &ButtonWindow::OnRightUp),
    });
    return &map;
  }
  LRESULT OnLeftDown(WPARAM, LPARAM) { return Note("left down"); }
  LRESULT OnLeftUp(WPARAM, LPARAM) { return Note("left up"); }
  LRESULT OnLeftDouble(WPARAM, LPARAM) { return Note("left double"); }
  LRESULT OnRightDown(WPARAM, LPARAM) { return Note("right down"); }
  LRESULT OnRightUp(WPARAM, LPARAM) { return Note("right up"); }
  // Joins the names with ", " and returns 0 as each handler's result.
  LRESULT Note(const char* what) {
    heard += heard.empty() ? what : std::string(", ") + what;
    return 0;
  }
  std::string heard;
};

// What the window system gives for a double click: press, release, double press, release.
void DoubleClick(QWidget* widget, Qt::MouseButton button) {
  const QPoint at(5, 6);
  // The order the window system gives for a double click: press, release, double press, release.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    // Releases hold no button; presses hold the button pressed.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

}  // namespace

// A window hears the left and the right button as the window system names them; the middle
// button is no left click, and a right double click holds no left double press.
TEST(GdiCursors, EachButtonsDoubleClickReachesTheWindowAsThatButtonsPresses) {
  // The middle button is mapped by no handler, so nothing is heard; a right double press is
  // expected to arrive as a second right-down.
  const struct {
    Qt::MouseButton button;
    const char* heard;
  } cases[] = {{Qt::LeftButton, "left down, left up, left double, left up"},
               {Qt::RightButton, "right down, right up, right down, right up"},
               {Qt::MiddleButton, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heard);
    // A new window for each case, so heard starts empty.
    ButtonWindow window;
    ASSERT_TRUE(window.Create("buttons", WS_VISIBLE, CRect{100, 100, 200, 200}, nullptr, 0));
    DoubleClick(window.Widget(), c.button);
    EXPECT_EQ(window.heard, c.heard);
    window.DestroyWindow();
  }
}

// The mouse of another process (winsend) is input at a point of a window: it reaches the
// window holding the capture, in that window's coordinates, with the keys given.
TEST(GdiCursors, AnotherProcesssMouseGoesWhereTheWindowSystemWouldSendIt) {
  MouseWindow a, b;
  ASSERT_TRUE(a.Create("a", WS_VISIBLE, CRect{100, 100, 200, 200}, nullptr, 0));
  // b sits at a different height from a, so moving a point between the two shifts both
  // coordinates.
  ASSERT_TRUE(b.Create("b", WS_VISIBLE, CRect{300, 120, 400, 200}, nullptr, 0));
  LRESULT result = -1;
  std::string text;
  // MAKELPARAM puts x in the low word and y in the high word; the call returns true when the
  // message is accepted and delivered.
  ASSERT_TRUE(AnswerRemoteMessage(b.m_hWnd, platform::WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 6), result, text));
  ASSERT_EQ(b.moves.size(), 1u);
  EXPECT_EQ(b.moves[0], (CPoint{5, 6}));
  // The key state passed reaches the handler unchanged as its WPARAM.
  EXPECT_EQ(b.moveKeys[0], static_cast<WPARAM>(MK_LBUTTON));

  a.SetCapture();
  // With a holding the capture, the remote move over b goes to a, just as a local one does.
  ASSERT_TRUE(AnswerRemoteMessage(b.m_hWnd, platform::WM_MOUSEMOVE, 0, MAKELPARAM(5, 6), result, text));
  EXPECT_EQ(b.moves.size(), 1u);
  ASSERT_EQ(a.moves.size(), 1u);
  CPoint expected{5, 6};
  // b's client point goes to the screen and then into a's client coordinates.
  b.ClientToScreen(expected);
  a.ScreenToClient(expected);
  EXPECT_EQ(a.moves[0], expected);
  EXPECT_NE(a.moves[0], (CPoint{5, 6}));
  // A key state that is no mouse message's is refused.
  EXPECT_FALSE(AnswerRemoteMessage(b.m_hWnd, platform::WM_MOUSEMOVE, 0x10000, MAKELPARAM(5, 6), result, text));
  EXPECT_EQ(a.moves.size(), 1u);
  ReleaseCapture();
  a.DestroyWindow();
  b.DestroyWindow();
}
