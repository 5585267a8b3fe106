#pragma once
// Icons from ICON resources (icon files of one or more images): one image at the size asked
// for, drawn through its transparency by DrawState (DST_ICON).
#include <QImage>
#include <cstdint>
#include <memory>

#include "framework/gdi_types.h"

namespace framework {

class CDC;

inline constexpr unsigned DST_ICON = 0x0003;
// WM_SETICON: wParam ICON_SMALL or ICON_BIG, lParam the icon (copied; the caller keeps it).
inline constexpr unsigned WM_SETICON = 0x0080;
inline constexpr unsigned ICON_SMALL = 0;
inline constexpr unsigned ICON_BIG = 1;
// The sides of the two icon sizes a window has.
inline constexpr int kSmallIconSide = 16;
inline constexpr int kBigIconSide = 32;

class CIcon {
 public:
  explicit CIcon(QImage image) : m_image(std::move(image)) {}
  // ARGB: pixels with alpha below half are transparent.
  const QImage& Image() const { return m_image; }
  CSize GetSize() const { return {m_image.width(), m_image.height()}; }

 private:
  QImage m_image;
};
using HICON = CIcon*;

// The icon resource id of the program's resources at width x height: its image of that size,
// else its largest image scaled to it. Null when the resource is absent or cannot be read.
std::unique_ptr<CIcon> LoadIconResource(uint32_t id, int width, int height);

// The icon at point, at most size, its transparent pixels left out: as it is, or embossed as
// disabled (DSS_DISABLED) as CDC::DrawState embosses bitmaps.
bool DrawState(CDC& dc, CPoint point, CSize size, const CIcon* icon, unsigned flags);

}  // namespace framework
