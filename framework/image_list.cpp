/*
 * Keeps an image list as two strips of height cy: colour images placed side by side, and a mask
 * strip beside them in which white marks a transparent pixel. AddImages grows both strips and
 * copies images into the next free slots. Draw copies one slot to a device context through BitBlt
 * or MaskedBlt. The drag functions all share one global session: BeginDrag creates it and its
 * window, DragEnter, DragMove, DragLeave and DragShowNolock place or show that window, and EndDrag
 * deletes it.
 */
#include "framework/image_list.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "framework/wnd.h"
#include "platform/window_registry.h"

namespace framework {

namespace {

// In the mask strip, black marks a pixel that is drawn and white one that is transparent. Black
// also fills the unused colour slots.
constexpr QRgb kMaskBlack = 0xFF000000;
constexpr QRgb kMaskWhite = 0xFFFFFFFF;

// Grey level 128 and above counts as white; qGray of (200, 200, 200) is 200, so that pixel is
// light.
bool IsLight(QRgb pixel) { return qGray(pixel) >= 128; }

QRgb ToQRgb(COLORREF color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

QImage BlankImage(int width, int height, QRgb fill) {
  // Each side is at least 1, so a zero width or height still gives a non-null image.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// The drag image on the screen: a frameless window above all others, shaped by the mask, that
// never takes input (the mouse stays with the window that captured it).
class DragImageWindow : public QWidget {
 public:
  DragImageWindow(const QImage& image, const QImage& mask)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput),
        m_image(image) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(image.size());
    // Each run of dark mask pixels in a row becomes a one-pixel-high rectangle; dark pixels at x =
    // 2 to 4 add QRect(2, y, 3, 1).
    QRegion shape;
    for (int y = 0; y < mask.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = 0; x < mask.width();) {
        if (IsLight(row[x])) {
          ++x;
          continue;
        }
        int start = x;
        while (x < mask.width() && !IsLight(row[x])) ++x;
        shape += QRect(start, y, x - start, 1);
      }
    }
    // An all-light mask leaves the window unshaped, so its whole rectangle shows.
    if (!shape.isEmpty()) setMask(shape);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
  }

 private:
  QImage m_image;
};

struct DragSession {
  std::unique_ptr<DragImageWindow> window;
  CPoint hotSpot;
  CSize size;
  HWND lock = nullptr;
  // The window shows only while both entered and shown are true.
  CPoint point;  // in the lock window's rectangle
  bool entered = false;
  bool shown = false;
};

// Only one drag exists at a time; BeginDrag replaces any earlier one.
DragSession* g_drag = nullptr;  // user-interface thread only

CWnd* WindowOf(HWND hwnd) {
  if (!hwnd || !platform::IsWindow(hwnd)) return nullptr;
  return dynamic_cast<CWnd*>(platform::WindowProcedureOf(hwnd));
}

void PlaceDragWindow() {
  if (!g_drag || !g_drag->window) return;
  CRect origin;
  if (CWnd* lock = WindowOf(g_drag->lock)) lock->GetWindowRect(origin);
  // The window's top-left is the lock window's top-left plus point minus the hot spot. A lock at
  // (100, 50), point (10, 20) and hot spot (4, 4) give (106, 66). With no lock window the origin
  // is (0, 0), so point is in screen coordinates.
  g_drag->window->move(origin.left + g_drag->point.x - g_drag->hotSpot.x, origin.top + g_drag->point.y - g_drag->hotSpot.y);
  const bool show = g_drag->entered && g_drag->shown;
  // The window's visibility is changed only when it differs from what it should be.
  if (show != g_drag->window->isVisible()) g_drag->window->setVisible(show);
}

}  // namespace

CImageList::~CImageList() = default;

bool CImageList::Create(int cx, int cy, UINT flags, int initial, int) {
  // Creation fails for a non-positive size, or when the list already exists. The strips start with
  // room for at least one image, and the last parameter is not used.
  if (cx <= 0 || cy <= 0 || m_cx > 0) return false;
  m_cx = cx;
  m_cy = cy;
  m_masked = (flags & ILC_MASK) != 0;
  m_count = 0;
  const int capacity = std::max(initial, 1);
  m_images.Image() = BlankImage(cx * capacity, cy, kMaskBlack);
  m_masks.Image() = BlankImage(cx * capacity, cy, kMaskBlack);
  return true;
}

bool CImageList::DeleteImageList() {
  // Returns false for a list that was never created.
  if (m_cx == 0) return false;
  m_cx = m_cy = m_count = 0;
  m_images.DeleteObject();
  m_masks.DeleteObject();
  return true;
}

// Returns the previous background colour.
COLORREF CImageList::SetBkColor(COLORREF color) { return std::exchange(m_background, color); }

int CImageList::AddImages(const QImage& colour, const QImage& mask) {
  if (m_cx == 0 || colour.isNull()) return -1;
  // The image is split into colour.width() / cx slots, with at least one. With cx 16, a 40-wide
  // bitmap gives 2 images and drops its last 8 columns, while a 10-wide one gives 1 image padded
  // with black. The return value is the index of the first slot added.
  const int added = std::max(colour.width() / m_cx, 1);
  const int needed = (m_count + added) * m_cx;
  if (m_images.Image().width() < needed) {
    // Doubling keeps a list filled one image at a time linear.
    const int width = std::max(needed, m_images.Image().width() * 2);
    QImage images = BlankImage(width, m_cy, kMaskBlack), masks = BlankImage(width, m_cy, kMaskBlack);
    QPainter(&images).drawImage(0, 0, m_images.Image());
    QPainter(&masks).drawImage(0, 0, m_masks.Image());
    m_images.Image() = std::move(images);
    m_masks.Image() = std::move(masks);
  }
  const QImage source = colour.convertToFormat(QImage::Format_RGB32);
  const QImage masks = mask.isNull() ? QImage() : mask.convertToFormat(QImage::Format_RGB32);
  const int left = m_count * m_cx;
  for (int y = 0; y < m_cy; ++y) {
    auto* to = reinterpret_cast<QRgb*>(m_images.Image().scanLine(y)) + left;
    auto* toMask = reinterpret_cast<QRgb*>(m_masks.Image().scanLine(y)) + left;
    for (int x = 0; x < added * m_cx; ++x) {
      const bool inside = x < source.width() && y < source.height();
      // Colour pixels are forced opaque, and any part of a slot beyond the source stays black.
      to[x] = inside ? (source.pixel(x, y) | kMaskBlack) : kMaskBlack;
      // Without a mask (or outside it) every pixel is drawn.
      const bool transparent = m_masked && !masks.isNull() && x < masks.width() && y < masks.height() && IsLight(masks.pixel(x, y));
      toMask[x] = transparent ? kMaskWhite : kMaskBlack;
    }
  }
  const int first = m_count;
  m_count += added;
  return first;
}

int CImageList::Add(const CBitmap* image, const CBitmap* mask) {
  if (!image || image->IsNull()) return -1;
  return AddImages(image->Image(), mask && !mask->IsNull() ? mask->Image() : QImage());
}

int CImageList::Add(const CBitmap* image, COLORREF maskColor) {
  if (!image || image->IsNull()) return -1;
  // Only pixels equal to maskColor, ignoring alpha, become white in the mask. AddImages honours
  // that mask only when the list was created with ILC_MASK.
  const QImage colour = image->Image().convertToFormat(QImage::Format_RGB32);
  QImage mask = BlankImage(colour.width(), colour.height(), kMaskBlack);
  const QRgb key = ToQRgb(maskColor) | kMaskBlack;
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x)
      if ((colour.pixel(x, y) | kMaskBlack) == key) mask.setPixel(x, y, kMaskWhite);
  return AddImages(colour, mask);
}

bool CImageList::Remove(int index) {
  if (index == -1) {
    // Index -1 empties the list but keeps its strips and image size. It returns true only for a
    // created list.
    m_count = 0;
    return m_cx > 0;
  }
  if (index < 0 || index >= m_count) return false;
  // The images after it move one place to the left.
  for (CBitmap* strip : {&m_images, &m_masks}) {
    QImage& pixels = strip->Image();
    // With 5 images, index 1 and cx 16, the 48 columns starting at x 32 move to x 16. The slot
    // left at the end is not cleared, but it falls outside m_count.
    const int from = (index + 1) * m_cx, width = (m_count - index - 1) * m_cx;
    for (int y = 0; y < m_cy && width > 0; ++y) {
      auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
      std::memmove(row + index * m_cx, row + from, static_cast<size_t>(width) * sizeof(QRgb));
    }
  }
  --m_count;
  return true;
}

QImage CImageList::ImagePixels(int index) const {
  // The result is a copy of the slot, and it is null for an index out of range.
  if (index < 0 || index >= m_count) return {};
  return m_images.Image().copy(index * m_cx, 0, m_cx, m_cy);
}

QImage CImageList::MaskPixels(int index) const {
  if (index < 0 || index >= m_count) return {};
  return m_masks.Image().copy(index * m_cx, 0, m_cx, m_cy);
}

bool CImageList::Draw(CDC* dc, int index, CPoint point, UINT style) const {
  if (!dc || index < 0 || index >= m_count) return false;
  CScreenDC screen;
  CDC images, masks;
  images.CreateCompatibleDC(&screen);
  masks.CreateCompatibleDC(&screen);
  // Blends and a background colour work on a copy of the one image.
  CBitmap adjusted;
  const CBitmap* source = &m_images;
  int sourceX = index * m_cx;
  const bool blend = (style & (ILD_BLEND25 | ILD_BLEND50)) != 0;
  // Unless ILD_TRANSPARENT is set or there is no background colour, transparent pixels take the
  // background colour and the image is drawn opaque.
  const bool filled = (style & ILD_TRANSPARENT) == 0 && m_background != CLR_NONE;
  if (blend || filled) {
    QImage pixels = ImagePixels(index);
    const QImage mask = MaskPixels(index);
    const QRgb highlight = ToQRgb(GetSysColor(COLOR_HIGHLIGHT)), back = ToQRgb(m_background);
    const int share = (style & ILD_BLEND50) ? 2 : 4;  // of the highlight: 1/2 or 1/4
    for (int y = 0; y < m_cy; ++y)
      for (int x = 0; x < m_cx; ++x) {
        QRgb p = pixels.pixel(x, y);
        if (filled && IsLight(mask.pixel(x, y))) p = back;
        if (blend) {
          // A channel moves 1/share of the way toward the highlight: from 0 toward 200, share 2
          // gives 100 and share 4 gives 50.
          auto mix = [share](int a, int b) { return a + (b - a) / share; };
          p = qRgb(mix(qRed(p), qRed(highlight)), mix(qGreen(p), qGreen(highlight)), mix(qBlue(p), qBlue(highlight)));
        }
        pixels.setPixel(x, y, p);
      }
    adjusted.Image() = std::move(pixels);
    source = &adjusted;
    // The adjusted bitmap holds only the one image, so its slot starts at x 0.
    sourceX = 0;
  }
  // ILD_MASK draws the mask slot itself, not the image.
  if (style & ILD_MASK) {
    masks.SelectObject(const_cast<CBitmap*>(&m_masks));
    return dc->BitBlt(point.x, point.y, m_cx, m_cy, &masks, index * m_cx, 0, SRCCOPY);
  }
  images.SelectObject(const_cast<CBitmap*>(source));
  // A filled image already carries its background, and an unmasked list has no transparent pixels,
  // so both are copied straight.
  if (!m_masked || filled) return dc->BitBlt(point.x, point.y, m_cx, m_cy, &images, sourceX, 0, SRCCOPY);
  masks.SelectObject(const_cast<CBitmap*>(&m_masks));
  // The mask still comes from the list's strip at the index's slot, which is the same size as the
  // adjusted copy.
  return dc->MaskedBlt(point.x, point.y, m_cx, m_cy, &images, sourceX, 0, &masks, index * m_cx, 0);
}

// ---- Drag image -------------------------------------------------------------------------------

bool CImageList::BeginDrag(int index, CPoint hotSpot) {
  if (index < 0 || index >= m_count) return false;
  // Any earlier drag ends first. The new window stays hidden until DragEnter, because entered and
  // shown start out false.
  EndDrag();
  g_drag = new DragSession();
  QImage mask = m_masked ? MaskPixels(index) : BlankImage(m_cx, m_cy, kMaskBlack);
  g_drag->window = std::make_unique<DragImageWindow>(ImagePixels(index), mask);
  g_drag->hotSpot = hotSpot;
  g_drag->size = {m_cx, m_cy};
  return true;
}

bool CImageList::DragEnter(CWnd* lock, CPoint point) {
  if (!g_drag) return false;
  // A null lock makes point a screen position, since PlaceDragWindow then uses an origin of (0,
  // 0).
  g_drag->lock = lock ? lock->GetSafeHwnd() : nullptr;
  g_drag->point = point;
  g_drag->entered = true;
  g_drag->shown = true;
  PlaceDragWindow();
  return true;
}

bool CImageList::DragMove(CPoint point) {
  if (!g_drag) return false;
  g_drag->point = point;
  PlaceDragWindow();
  return true;
}

// The window argument is not used; DragLeave only hides the image until the next DragEnter.
bool CImageList::DragLeave(CWnd*) {
  if (!g_drag) return false;
  g_drag->entered = false;
  PlaceDragWindow();
  return true;
}

bool CImageList::DragShowNolock(bool show) {
  if (!g_drag) return false;
  // Passing false hides the image even while it is entered; passing true shows it only after
  // DragEnter.
  g_drag->shown = show;
  PlaceDragWindow();
  return true;
}

void CImageList::EndDrag() {
  // Deleting the session also destroys its window, which takes it off the screen.
  delete std::exchange(g_drag, nullptr);
}

CImageList::DragState CImageList::GetDragState() {
  DragState state;
  // With no drag in progress, the other fields keep their defaults.
  if (!g_drag) return state;
  state.dragging = true;
  state.shown = g_drag->window && g_drag->window->isVisible();
  if (g_drag->window) state.screenTopLeft = {g_drag->window->x(), g_drag->window->y()};
  state.size = g_drag->size;
  return state;
}

bool ImageList_BeginDrag(HIMAGELIST list, int index, int hotSpotX, int hotSpotY) {
  return list && list->BeginDrag(index, CPoint{hotSpotX, hotSpotY});
}
// A handle that names no live CWnd becomes a null lock, so x and y are taken as screen
// coordinates.
bool ImageList_DragEnter(HWND lock, int x, int y) { return CImageList::DragEnter(WindowOf(lock), CPoint{x, y}); }
bool ImageList_DragMove(int x, int y) { return CImageList::DragMove(CPoint{x, y}); }
bool ImageList_DragLeave(HWND lock) { return CImageList::DragLeave(WindowOf(lock)); }
bool ImageList_DragShowNolock(bool show) { return CImageList::DragShowNolock(show); }
void ImageList_EndDrag() { CImageList::EndDrag(); }

}  // namespace framework
