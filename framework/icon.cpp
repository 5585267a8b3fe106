#include "framework/icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <vector>

#include "framework/icon_file.h"
#include "framework/resource/resource_module.h"

namespace framework {

namespace {

// The image of the file at width x height, else its largest: through the toolkit's icon reader,
// for the kinds of entry ReadDirectly does not read (PNG images, fewer bits per pixel).
QImage ReadWithToolkit(const std::vector<uint8_t>& bytes, int width, int height) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "ico");
  QImage best;
  const int count = std::max(reader.imageCount(), 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    if (image.width() == width && image.height() == height) return image;
    if (best.isNull() || image.width() * image.height() > best.width() * best.height()) best = image;
  }
  return best;
}

// The same choice made from the directory, for a 32-bit entry, which is decoded here: the
// toolkit's reader would first load every image-format plugin. Null for any other entry.
QImage ReadDirectly(const std::vector<uint8_t>& bytes, int width, int height) {
  const std::vector<IconFileEntry> entries = ReadIconDirectory(bytes.data(), bytes.size());
  const IconFileEntry* chosen = nullptr;
  for (const IconFileEntry& entry : entries) {
    if (entry.width == width && entry.height == height) {
      chosen = &entry;
      break;
    }
    if (!chosen || entry.width * entry.height > chosen->width * chosen->height) chosen = &entry;
  }
  if (!chosen) return {};
  QImage image = DecodeIconDib32(bytes.data(), bytes.size(), *chosen);
  // A directory whose sizes disagree with its images is left to the toolkit's reader.
  if (image.width() != chosen->width || image.height() != chosen->height) return {};
  return image;
}

}  // namespace

std::unique_ptr<CIcon> LoadIconResource(uint32_t id, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  std::shared_ptr<const ResourceModule> module = AppResourceModule();
  const std::vector<uint8_t>* bytes = module ? module->FindIcon(id) : nullptr;
  if (!bytes || bytes->empty()) return nullptr;
  QImage best = ReadDirectly(*bytes, width, height);
  if (best.isNull()) best = ReadWithToolkit(*bytes, width, height);
  if (best.isNull()) return nullptr;
  if (best.width() != width || best.height() != height) best = best.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return std::make_unique<CIcon>(best.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace framework
