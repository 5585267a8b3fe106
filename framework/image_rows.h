#pragma once
// Rows of a 32-bit image, looked up once per drawing operation: QImage::scanLine checks whether
// the image is shared on every call, which cost more than the short rows of a face's elements.
#include <QImage>
#include <cstddef>

namespace framework {

// Writable rows: taking them makes the image's pixels its own (as scanLine does), so take them
// before reading rows of another image that may be the same one.
class ImageRows {
 public:
  explicit ImageRows(QImage& image) : m_base(image.bits()), m_stride(static_cast<size_t>(image.bytesPerLine())) {}
  QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(m_base + m_stride * static_cast<size_t>(y)); }

 private:
  uchar* m_base;
  size_t m_stride;
};

class ConstImageRows {
 public:
  explicit ConstImageRows(const QImage& image)
      : m_base(image.constBits()), m_stride(static_cast<size_t>(image.bytesPerLine())) {}
  const QRgb* operator[](int y) const { return reinterpret_cast<const QRgb*>(m_base + m_stride * static_cast<size_t>(y)); }

 private:
  const uchar* m_base;
  size_t m_stride;
};

}  // namespace framework
