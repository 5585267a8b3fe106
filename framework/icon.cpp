#include "framework/icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "framework/resource/resource_module.h"

namespace framework {

std::unique_ptr<CIcon> LoadIconResource(uint32_t id, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::shared_ptr<const ResourceModule> module = AppResourceModule();
  const std::vector<uint8_t>* bytes = module ? module->FindIcon(id) : nullptr;
  if (!bytes || bytes->empty()) return nullptr;
  QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "ico");
  QImage best;
  const int count = std::max(reader.imageCount(), 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    if (image.width() == width && image.height() == height) {
      best = image;
      break;
    }
    if (best.isNull() || image.width() * image.height() > best.width() * best.height()) best = image;
  }
  if (best.isNull()) return nullptr;
  if (best.width() != width || best.height() != height) best = best.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return std::make_unique<CIcon>(best.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace framework
