#pragma once
// Icons from ICON resources (icon files of one or more images): one image at the size asked
// for, drawn through its transparency by CDC::DrawState (DST_ICON).
#include <QImage>
#include <cstdint>
#include <memory>

#include "framework/gdi_types.h"

namespace framework {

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

}  // namespace framework
