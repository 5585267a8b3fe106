/*
 * Turns mouse cursors into toolkit cursors and shows them. Standard ids map to built-in toolkit
 * shapes in a table built once. CURSOR resources are read from the program's resource module,
 * parsed from their first image into an ARGB image, and cached by id under g_cursorsLock. Handles
 * point into these two maps, whose entries are never removed, so a handle stays valid for the
 * program's life. SetCursor keeps the current handle in g_current and shows it as the
 * application's override cursor, popping the previous override before pushing the new one.
 */
#include "framework/cursor.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <map>
#include <memory>

#include "framework/resource/resource_module.h"
#include "platform/mutex.h"

namespace framework {

// One loaded cursor. A standard one keeps only its toolkit shape in qtShape; one from a resource
// keeps its pixels in image, and its size and hot spot in shape.
struct CursorObject {
  CursorShape shape;
  QImage image;  // ARGB for resource cursors
  Qt::CursorShape qtShape = Qt::ArrowCursor;
};

namespace {

// Little-endian reads of the file's fields; the callers check beforehand that the bytes lie inside
// the file.
uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Caps both sides of a parsed cursor, which bounds both the image allocated and the pixel loop.
constexpr uint32_t kLargestCursorSide = 256;

// The first image of a cursor file: a directory entry with its hot spot, then a DIB whose height
// counts the colour rows and the AND-mask rows. Transparent where the mask is 1 and the colour
// black; where both are set the screen would be inverted, which is shown black.
std::unique_ptr<CursorObject> ParseCursorFile(const std::vector<uint8_t>& file) {
  // The three 16-bit header fields are checked, and the first directory entry, which starts right
  // after them, must fit in the file; no other entry is read.
  if (file.size() < 6 + 16 || Read16(file.data()) != 0 || Read16(file.data() + 2) != 2 || Read16(file.data() + 4) == 0)
    return nullptr;
  const uint8_t* entry = file.data() + 6;
  uint32_t hotX = Read16(entry + 4), hotY = Read16(entry + 6);
  uint64_t size = Read32(entry + 8), offset = Read32(entry + 12);
  // The entry's image must lie wholly in the file before any header field is read, and must be
  // long enough for every field read below. The values are 64-bit, so offset plus size cannot
  // wrap.
  if (offset > file.size() || size > file.size() - offset || size < 40) return nullptr;
  const uint8_t* dib = file.data() + offset;
  uint32_t headerSize = Read32(dib);
  auto width = static_cast<int32_t>(Read32(dib + 4));
  auto doubleHeight = static_cast<int32_t>(Read32(dib + 8));
  uint32_t bitCount = Read16(dib + 14);
  uint32_t colorsUsed = Read32(dib + 32);
  // The colour rows take half the stored height, so that height must be even; a non-positive side,
  // or a side over the cap, is refused.
  if (headerSize < 40 || headerSize > size || width <= 0 || doubleHeight <= 0 || doubleHeight % 2 ||
      static_cast<uint32_t>(width) > kLargestCursorSide || static_cast<uint32_t>(doubleHeight / 2) > kLargestCursorSide)
    return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return nullptr;
  int height = doubleHeight / 2;
  // Only palette formats have a colour table: the header's count when it is set, else one entry
  // per index value, e.g. 16 for 4 bits.
  uint64_t colors = bitCount <= 8 ? (colorsUsed ? colorsUsed : (1u << bitCount)) : 0;
  if (colors > 256) return nullptr;
  // Rows are padded to four bytes: 20 pixels at 4 bits take 80 bits, rounded up to 96, so 12
  // bytes; the 1-bit mask of the same 20 pixels takes 4 bytes.
  uint64_t colorStride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  uint64_t maskStride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  uint64_t colorStart = headerSize + colors * 4;
  uint64_t maskStart = colorStart + colorStride * static_cast<uint64_t>(height);
  // The colour rows, and the mask rows after them, must all end within the entry's size.
  if (maskStart + maskStride * static_cast<uint64_t>(height) > size) return nullptr;
  auto cursor = std::make_unique<CursorObject>();
  cursor->image = QImage(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    int row = height - 1 - y;  // bottom-up
    const uint8_t* colorRow = dib + colorStart + colorStride * static_cast<uint64_t>(row);
    const uint8_t* maskRow = dib + maskStart + maskStride * static_cast<uint64_t>(row);
    for (int x = 0; x < width; ++x) {
      QRgb color;
      if (bitCount <= 8) {
        uint32_t bitPos = static_cast<uint32_t>(x) * bitCount;
        // Pixels are packed from the high bits of each byte: at 4 bits, x = 2 takes the high
        // nibble of byte 1 and x = 3 takes its low nibble.
        uint32_t index = (colorRow[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
        // An index past the table's count reads the table's last entry instead.
        const uint8_t* c = dib + headerSize + std::min<uint64_t>(index, colors - 1) * 4;
        color = qRgb(c[2], c[1], c[0]);
      } else {
        const uint8_t* c = colorRow + static_cast<size_t>(x) * (bitCount / 8);
        color = qRgb(c[2], c[1], c[0]);
      }
      bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      // Colour 0 has alpha 0 in ARGB32, so such a pixel is fully transparent; qRgb gives opaque
      // colours.
      if (transparent && (color & 0xFFFFFF) == 0) color = 0;
      else if (transparent) color = qRgb(0, 0, 0);
      cursor->image.setPixel(x, y, color);
    }
  }
  // A hot spot outside the image is clamped to its last column and last row.
  cursor->shape = CursorShape{false, 0, width, height, static_cast<int>(std::min<uint32_t>(hotX, width - 1)),
                              static_cast<int>(std::min<uint32_t>(hotY, height - 1))};
  return cursor;
}

platform::Mutex g_cursorsLock;
// Set only by SetCursor and read by GetCursor, with no lock.
HCURSOR g_current = nullptr;

QCursor ToQCursor(HCURSOR cursor) {
  // Standard cursors use the toolkit's own shape. Others are built from their image, with the hot
  // spot taken from the file.
  if (cursor->shape.standard) return QCursor(cursor->qtShape);
  return QCursor(QPixmap::fromImage(cursor->image), cursor->shape.hotSpotX, cursor->shape.hotSpotY);
}

}  // namespace

HCURSOR LoadStandardCursor(uintptr_t id) {
  // Built once, on the first call. The map owns the objects, so the pointers returned stay valid.
  static const auto table = [] {
    std::map<uintptr_t, std::unique_ptr<CursorObject>> cursors;
    auto add = [&](uintptr_t id, Qt::CursorShape shape) {
      auto c = std::make_unique<CursorObject>();
      c->shape.standard = true;
      c->shape.standardId = id;
      c->qtShape = shape;
      cursors[id] = std::move(c);
    };
    add(IDC_ARROW, Qt::ArrowCursor);
    add(IDC_IBEAM, Qt::IBeamCursor);
    add(IDC_WAIT, Qt::WaitCursor);
    add(IDC_CROSS, Qt::CrossCursor);
    add(IDC_NO, Qt::ForbiddenCursor);
    add(IDC_HAND, Qt::PointingHandCursor);
    return cursors;
  }();
  auto found = table.find(id);
  return found == table.end() ? nullptr : found->second.get();
}

HCURSOR LoadCursor(uint32_t resourceId) {
  // Parsed cursors are kept by resource id. A missing or malformed resource is not stored, so each
  // later call looks it up and parses it again.
  static std::map<uint32_t, std::unique_ptr<CursorObject>> loaded GUARDED_BY(g_cursorsLock);
  platform::MutexLock lock(g_cursorsLock);
  auto found = loaded.find(resourceId);
  if (found != loaded.end()) return found->second.get();
  auto module = AppResourceModule();
  const std::vector<uint8_t>* file = module ? module->FindCursor(resourceId) : nullptr;
  if (!file) return nullptr;
  auto cursor = ParseCursorFile(*file);
  if (!cursor) return nullptr;
  return (loaded[resourceId] = std::move(cursor)).get();
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_current;
  if (cursor == previous) return previous;
  g_current = cursor;
  // Without a GUI application the handle is only recorded, and nothing is shown.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return previous;
  // Popping first means each SetCursor leaves at most one override of its own on the toolkit's
  // stack; null leaves none.
  if (previous) QGuiApplication::restoreOverrideCursor();
  if (cursor) QGuiApplication::setOverrideCursor(ToQCursor(cursor));
  return previous;
}

HCURSOR GetCursor() { return g_current; }

bool GetCursorPos(CPoint* point) {
  // A null point gives false; otherwise the position is in screen coordinates.
  if (!point) return false;
  const QPoint at = QCursor::pos();
  *point = CPoint{at.x(), at.y()};
  return true;
}

bool SetCursorPos(int x, int y) {
  // Always reports success; the toolkit call gives no result.
  QCursor::setPos(x, y);
  return true;
}

// A null handle gives an all-default shape, which is not a standard one.
CursorShape ShapeOf(HCURSOR cursor) { return cursor ? cursor->shape : CursorShape{}; }

}  // namespace framework
