// Data a GIF decoder must refuse or bound: cut and damaged files, code sizes it cannot use,
// transparent indices outside the table, images too large to allocate, missing colours.
#include <gtest/gtest.h>

#include "faceplate/gif_lzw_decoder.h"
#include "faceplate/image_type.h"
#include "gif_test_writer.h"
#include "player_decode.h"

using namespace giftest;

namespace {

// 23 x 7 pixels over 16 colours. Colour i is (16i, 7, 255 - i), so index 2 is (32, 7, 253) and
// index 15 is (240, 7, 240), as the transparency test expects.
GifPicture Small() {
  GifPicture picture;
  picture.width = 23, picture.height = 7, picture.minimumCodeSize = 4;
  for (int i = 0; i < 16; ++i) picture.colors.insert(picture.colors.end(), {static_cast<uint8_t>(i * 16), 7, static_cast<uint8_t>(255 - i)});
  for (int i = 0; i < 23 * 7; ++i) picture.pixels.push_back(static_cast<uint8_t>((i * i / 3) % 16));
  picture.transparentIndex = 2;
  return picture;
}

// Offset of the minimum code size byte in a file made from picture.
size_t DataOffset(const std::vector<uint8_t>& file) {
  app::GifHeader header;
  // Returns 0 when the header does not parse, which the tests assert against.
  return app::ParseGifHeader(file, header) ? header.dataOffset : 0;
}

}  // namespace

TEST(GifRefusals, EveryCutOfAFileIsRefusedUnlessAllItsPixelsCameBeforeTheCut) {
  std::vector<uint8_t> file = WriteGif(Small());
  RgbImage whole = DecodeWithPlayer(file);
  ASSERT_TRUE(whole.ok);
  size_t dataStart = DataOffset(file);
  ASSERT_GT(dataStart, 0u);
  int refused = 0;
  // Tries every prefix shorter than the whole file.
  for (size_t length = 0; length < file.size(); ++length) {
    // Copied so that ASan sees the end of the cut data.
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    app::CGifImage image(cut.data(), cut.size());
    // A cut at or before the code size byte leaves no image data, so the header itself is refused.
    if (length <= dataStart) {
      EXPECT_FALSE(image.IsValid()) << length;
    }
    framework::CScreenDC screen;
    auto bitmap = image.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr);
    // A refused bitmap must also make Draw and DrawAt fail on the same object.
    if (!bitmap) {
      ++refused;
      EXPECT_FALSE(image.Draw(&screen, 2, nullptr)) << length;
      EXPECT_FALSE(image.DrawAt(&screen, 0, 0)) << length;
    } else {
      // A cut that still decodes must give exactly the whole file's pixels.
      EXPECT_TRUE(BitmapRgb(*bitmap) == whole) << length;
    }
  }
  // Only cuts inside the last few bytes (end code, terminators, trailer) still hold every pixel.
  EXPECT_GE(refused, static_cast<int>(file.size()) - 4);
}

TEST(GifRefusals, FlippedBytesNeverReachOutsideTheImage) {
  std::vector<uint8_t> file = WriteGif(Small());
  // Each byte is XORed with 0x01, 0x80 and 0xFF in turn, one damaged byte per file.
  for (size_t at = 0; at < file.size(); ++at)
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> damaged = file;
      damaged[at] ^= mask;
      app::CGifImage image(damaged.data(), damaged.size());
      framework::CScreenDC screen;
      auto bitmap = image.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr);
      if (bitmap) {
        // Whatever decodes must have the size the image reports.
        EXPECT_EQ(bitmap->GetSize(), (framework::CSize{image.GetWidth(), image.GetHeight()}));
      }
    }
}

TEST(GifRefusals, MinimumCodeSizesOutsideTwoToEightAreRefused) {
  // 0 and 1 lie below, and 9 to 255 above, the accepted range of 2 to 8.
  for (int size : {0, 1, 9, 12, 255}) {
    std::vector<uint8_t> file = WriteGif(Small());
    file[DataOffset(file)] = static_cast<uint8_t>(size);
    app::CGifImage image(file.data(), file.size());
    // The header parse accepts the file; only Decode looks at the code size.
    ASSERT_TRUE(image.IsValid());
    EXPECT_FALSE(image.Decode()) << size;
    EXPECT_EQ(image.DecodeStatus(), app::kGifDecodeBadCodeSize) << size;
  }
}

TEST(GifRefusals, ATransparentIndexOutsideTheTableMeansNoTransparentColour) {
  struct Row {
    int index;
    bool transparent;
    framework::COLORREF color;
  };
  // Indices 16 and 255 lie outside the 16-entry table.
  for (Row row : {Row{2, true, framework::RGB(32, 7, 253)}, Row{15, true, framework::RGB(240, 7, 240)}, Row{16, false, 0},
                  Row{255, false, 0}}) {
    GifPicture picture = Small();
    picture.transparentIndex = row.index;
    std::vector<uint8_t> file = WriteGif(picture);
    app::CGifImage image(file.data(), file.size());
    // Preset to the opposite of the expected value, with color set to 12345, so the test sees both
    // being written.
    bool transparent = !row.transparent;
    framework::COLORREF color = 12345;
    framework::CScreenDC screen;
    ASSERT_NE(image.CreateBitmap(&screen, 2, nullptr, &transparent, &color), nullptr);
    EXPECT_EQ(transparent, row.transparent) << row.index;
    EXPECT_EQ(image.IsTransparent(), row.transparent) << row.index;
    EXPECT_EQ(color, row.color) << row.index;
  }
}

TEST(GifRefusals, ImagesOver4096PixelsASideAreRefusedBeforeDecoding) {
  struct Row {
    int width, height;
    bool valid;
  };
  // A side of 4096 is accepted, 4097 is refused, and a zero side is refused.
  for (Row row : {Row{4096, 1, true}, Row{1, 4096, true}, Row{4097, 1, false}, Row{1, 4097, false}, Row{65535, 65535, false},
                  Row{0, 5, false}, Row{5, 0, false}}) {
    GifPicture picture = Small();
    std::vector<uint8_t> file = WriteGif(picture);
    // The image descriptor's size, 10 bytes before the data (no local table).
    size_t descriptor = DataOffset(file) - 10;
    // Bytes 5 to 8 of the descriptor hold width and height, low byte first, after the separator
    // and the two-byte left and top.
    file[descriptor + 5] = static_cast<uint8_t>(row.width & 0xFF), file[descriptor + 6] = static_cast<uint8_t>(row.width >> 8);
    file[descriptor + 7] = static_cast<uint8_t>(row.height & 0xFF), file[descriptor + 8] = static_cast<uint8_t>(row.height >> 8);
    app::CGifImage image(file.data(), file.size());
    EXPECT_EQ(image.IsValid(), row.valid) << row.width << "x" << row.height;
  }
}

TEST(GifRefusals, AnImageWithoutAnyColourTableCannotBeDrawn) {
  GifPicture picture = Small();
  std::vector<uint8_t> file = WriteGif(picture);
  // Clear the global table flag and take the table out.
  file[10] &= 0x7F;
  // The 48 bytes are 16 RGB entries, starting after the background and aspect bytes at 11 and 12.
  file.erase(file.begin() + 13, file.begin() + 13 + 48);
  app::CGifImage image(file.data(), file.size());
  ASSERT_TRUE(image.IsValid());
  framework::CScreenDC screen;
  // The header is valid, but with no table there are no colours, so no bitmap comes back.
  EXPECT_EQ(image.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr), nullptr);
}

TEST(GifRefusals, ALocalTableGivesTheImageItsColours) {
  GifPicture picture = Small();
  picture.localTable = true;
  // No transparency is set, so every pixel's colour is compared.
  picture.transparentIndex = -1;
  std::vector<uint8_t> file = WriteGif(picture);
  RgbImage decoded = DecodeWithPlayer(file);
  ASSERT_TRUE(decoded.ok);
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    ASSERT_EQ(decoded.rgb[i * 3], picture.colors[picture.pixels[i] * 3u]) << i;
}

TEST(GifRefusals, ImageTypesByTheirFirstBytes) {
  struct Row {
    std::vector<uint8_t> start;
    size_t length;
    int type;
  };
  // Four GIF bytes are enough for type 1 but three are not. A zero first byte gives 4 only from
  // 766 bytes up.
  std::vector<Row> rows = {
      {{'G', 'I', 'F', '8', '9', 'a'}, 6, 1}, {{'G', 'I', 'F', '8'}, 4, 1},   {{'G', 'I', 'F'}, 3, -1},
      {{'B', 'M'}, 2, 3},                     {{0x0A, 0x05, 0x01}, 3, 5},    {{0x0A, 0x05, 0x02}, 3, -1},
      {{0}, 766, 4},                          {{0}, 765, -1},                 {{'X'}, 900, -1},
      {{}, 0, -1},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> data = row.start;
    // Each row is padded with 0x55 up to its length.
    data.resize(std::max(row.length, data.size()), 0x55);
    // The 766 and 765 rows keep a zero first byte over the padding.
    if (row.type == 4 || row.length == 765) data[0] = 0;
    // The empty row passes length 0 and must give -1.
    EXPECT_EQ(app::GetImageType(data.data(), row.length), row.type) << row.length;
  }
}
