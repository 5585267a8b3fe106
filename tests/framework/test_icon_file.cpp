// Icon files read without the toolkit's image plugins, held to Qt's own icon reader: every image
// of the program's icon files, and made icons whose alpha varies or is nil with an AND mask
// beside it. Damaged files give nothing, never a read outside their bytes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/icon_file.h"
#include "support/file_bytes.h"
#include "support/le_bytes.h"

namespace {

using framework::DecodeIconDib32;
using framework::IconFileEntry;
using framework::ReadIconDirectory;

// Image i of the file as Qt's icon reader gives it, premultiplied as it is drawn.
QImage QtIconImage(const std::vector<uint8_t>& bytes, int index) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer, "ico");
  if (index > 0 && !reader.jumpToImage(index)) return {};
  return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

using testsupport::PutLe16;
using testsupport::PutLe32;

// An image as a painter draws it: premultiplied. (Qt's reader keeps only that, so the colour of
// a pixel with little alpha is not what the file holds, but draws the same.)
QImage Drawn(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// Where two images first differ, for a failure's message; empty when they are equal.
std::string IconImageDifference(const QImage& ours, const QImage& qt) {
  if (ours.size() != qt.size() || ours.format() != qt.format())
    return "size or format differs: " + std::to_string(ours.width()) + "x" + std::to_string(ours.height()) + " against " +
           std::to_string(qt.width()) + "x" + std::to_string(qt.height());
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x)
      if (ours.pixel(x, y) != qt.pixel(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "at %d,%d: %08x against Qt's %08x", x, y, ours.pixel(x, y), qt.pixel(x, y));
        return text;
      }
  return {};
}

// A one-image icon file of side x side at 32 bits, its colours a gradient; with alpha zero
// everywhere and a checkerboard AND mask when masked, else alpha that varies and an empty mask.
std::vector<uint8_t> MadeIcon(int side, bool masked, uint16_t bitCount = 32) {
  const uint32_t colourBytes = static_cast<uint32_t>(side * side * 4);
  const uint32_t maskStride = static_cast<uint32_t>((side + 31) / 32 * 4);
  const uint32_t dibBytes = 40 + colourBytes + maskStride * static_cast<uint32_t>(side);
  std::vector<uint8_t> b;
  PutLe16(b, 0), PutLe16(b, 1), PutLe16(b, 1);
  b.push_back(static_cast<uint8_t>(side)), b.push_back(static_cast<uint8_t>(side)), b.push_back(0), b.push_back(0);
  PutLe16(b, 1), PutLe16(b, bitCount), PutLe32(b, dibBytes), PutLe32(b, 22);
  PutLe32(b, 40), PutLe32(b, static_cast<uint32_t>(side)), PutLe32(b, static_cast<uint32_t>(2 * side));
  PutLe16(b, 1), PutLe16(b, bitCount);
  for (int i = 0; i < 6; ++i) PutLe32(b, 0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      b.push_back(static_cast<uint8_t>(x * 15)), b.push_back(static_cast<uint8_t>(y * 15)), b.push_back(static_cast<uint8_t>(200));
      b.push_back(masked ? 0 : static_cast<uint8_t>((x + y) * 8));
    }
  for (int y = 0; y < side; ++y)
    for (uint32_t i = 0; i < maskStride; ++i) b.push_back(masked ? (y % 2 ? 0xAA : 0x55) : 0);
  return b;
}

TEST(IconFile, EveryImageOfTheProgramsIconFilesIsWhatQtReads) {
  const std::filesystem::path resources = std::filesystem::path(TAVORO_TEST_DATA) / ".." / ".." / "resources";
  int images = 0;
  for (const char* folder : {"face", "icons"}) {
    for (const auto& file : std::filesystem::directory_iterator(resources / folder)) {
      if (file.path().extension() != ".ico") continue;
      SCOPED_TRACE(file.path().string());
      const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(file.path().string());
      const std::vector<IconFileEntry> entries = ReadIconDirectory(bytes.data(), bytes.size());
      ASSERT_FALSE(entries.empty());
      for (size_t i = 0; i < entries.size(); ++i) {
        const QImage ours = DecodeIconDib32(bytes.data(), bytes.size(), entries[i]);
        ASSERT_FALSE(ours.isNull()) << "image " << i;
        EXPECT_EQ(ours.size(), QSize(entries[i].width, entries[i].height));
        EXPECT_EQ(ours.format(), QImage::Format_ARGB32);
        EXPECT_EQ(IconImageDifference(Drawn(ours), QtIconImage(bytes, static_cast<int>(i))), "") << "image " << i;
        ++images;
      }
    }
  }
  EXPECT_GT(images, 2);
}

TEST(IconFile, AlphaAloneSaysWhatShowsAsInQtsReader) {
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked ? "mask" : "alpha");
    const std::vector<uint8_t> bytes = MadeIcon(16, masked);
    const std::vector<IconFileEntry> entries = ReadIconDirectory(bytes.data(), bytes.size());
    ASSERT_EQ(entries.size(), 1u);
    const QImage ours = DecodeIconDib32(bytes.data(), bytes.size(), entries[0]);
    EXPECT_EQ(IconImageDifference(Drawn(ours), QtIconImage(bytes, 0)), "");
    // Rows are stored bottom first: the file's second row is the image's second last.
    EXPECT_EQ(qAlpha(ours.pixel(1, 14)), masked ? 0 : 16);
  }
}

TEST(IconFile, DamagedFilesAndOtherKindsGiveNothing) {
  const std::vector<uint8_t> good = MadeIcon(16, false);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool directoryReads;
  };
  std::vector<Case> cases;
  cases.push_back({"cut inside the directory", std::vector<uint8_t>(good.begin(), good.begin() + 12), false});
  cases.push_back({"cut inside the image", std::vector<uint8_t>(good.begin(), good.end() - 600), false});
  std::vector<uint8_t> tooMany = good;
  tooMany[4] = 0xFF;
  cases.push_back({"more entries than bytes", tooMany, false});
  std::vector<uint8_t> cursor = good;
  cursor[2] = 2;
  cases.push_back({"a cursor file", cursor, false});
  std::vector<uint8_t> farOffset = good;
  farOffset[21] = 0x7F;
  cases.push_back({"an offset past the end", farOffset, false});
  std::vector<uint8_t> tall = good;
  tall[22 + 8] = 0xFF, tall[22 + 9] = 0xFF;
  cases.push_back({"an image taller than its bytes", tall, true});
  std::vector<uint8_t> wide = good;
  wide[22 + 4] = 0xFF, wide[22 + 5] = 0xFF, wide[22 + 6] = 0xFF, wide[22 + 7] = 0x7F;
  cases.push_back({"an image wider than any icon", wide, true});
  cases.push_back({"eight bits a pixel", MadeIcon(16, false, 8), true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<IconFileEntry> entries = ReadIconDirectory(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(entries.empty(), !c.directoryReads);
    for (const IconFileEntry& entry : entries) EXPECT_TRUE(DecodeIconDib32(c.bytes.data(), c.bytes.size(), entry).isNull());
  }
}

}  // namespace
