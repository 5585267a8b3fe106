// The player's GIF decoding against giflib and PIL on files written here, each built to meet one
// thing decoders must handle; the pixels the file was made from are the third witness.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "gif_test_writer.h"
#include "player_decode.h"
#include "support/file_bytes.h"

using namespace giftest;

namespace {

// 2^bits distinct colours.
std::vector<uint8_t> Colors(int bits) {
  // Green is 255 - i, so all 2^bits entries differ; i = 1 gives (48, 254, 91).
  std::vector<uint8_t> colors;
  for (int i = 0; i < (1 << bits); ++i)
    colors.insert(colors.end(), {static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 91)});
  return colors;
}

// Pixels mixing runs and noise, so strings of every length reach the table.
std::vector<uint8_t> Pixels(int width, int height, int colors, uint32_t seed) {
  // Every third block of 64 pixels holds runs of (i / 7) % colors, each index repeated seven
  // times. The others take the top byte of a linear congruential state. Pixels 0–63 are runs,
  // 64–191 noise, and 192–255 runs again.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint32_t state = seed;
  for (size_t i = 0; i < pixels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    bool run = (i / 64) % 3 == 0;
    pixels[i] = static_cast<uint8_t>((run ? (i / 7) : (state >> 24)) % static_cast<uint32_t>(colors));
  }
  return pixels;
}

GifPicture MakePicture(int width, int height, int bits, uint32_t seed = 1) {
  GifPicture picture;
  picture.width = width, picture.height = height;
  // Held to at least 2, so bits 1 still gets a code size of 2 with a two-colour table.
  picture.minimumCodeSize = std::max(bits, 2);
  picture.colors = Colors(bits);
  picture.pixels = Pixels(width, height, 1 << bits, seed);
  return picture;
}

// Built from the palette and indices alone, with no decoder involved.
RgbImage Expected(const GifPicture& picture) {
  RgbImage image{true, picture.width, picture.height, {}};
  for (uint8_t index : picture.pixels)
    image.rgb.insert(image.rgb.end(), picture.colors.begin() + index * 3, picture.colors.begin() + index * 3 + 3);
  return image;
}

struct Case {
  std::string name;
  GifPicture picture;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // One case per colour depth, seeded with that depth, so every table size from 2 to 256 colours
  // is met.
  for (int bits = 1; bits <= 8; ++bits) cases.push_back({"bits" + std::to_string(bits), MakePicture(37, 23, bits, bits)});
  GifPicture interlaced10 = MakePicture(5, 10, 4);
  interlaced10.interlaced = true;
  cases.push_back({"interlaced_10_rows", interlaced10});
  GifPicture interlacedFace = MakePicture(317, 101, 8, 9);
  interlacedFace.interlaced = true;
  cases.push_back({"interlaced_317x101", interlacedFace});
  cases.push_back({"width_1", MakePicture(1, 40, 3)});
  cases.push_back({"width_317", MakePicture(317, 207, 8, 4)});
  // A large image fills the code table many times, so clear codes and width resets recur
  // throughout.
  cases.push_back({"width_1300_rows_1100", MakePicture(1300, 1100, 8, 5)});
  GifPicture full = MakePicture(317, 207, 8, 6);
  // Without clear codes the writer stops adding strings once 4096 codes exist and keeps coding
  // with the full table.
  full.clearCodes = false;
  cases.push_back({"full_table_without_clear", full});
  GifPicture tiny = MakePicture(31, 17, 5);
  // Every sub-block holds one byte, so the decoder must cross a block boundary after each byte.
  tiny.subBlockSize = 1;
  cases.push_back({"one_byte_sub_blocks", tiny});
  GifPicture extensions = MakePicture(33, 9, 6);
  extensions.extensionsToSkip = true;
  // Index 3 adds a graphic control extension after the comment and application extensions.
  extensions.transparentIndex = 3;
  cases.push_back({"extensions_to_skip", extensions});
  GifPicture second = MakePicture(20, 20, 4);
  second.secondImage = true;
  cases.push_back({"second_image", second});
  GifPicture noEnd = MakePicture(29, 13, 7);
  // The data stops after the last pixel code, with no end code.
  noEnd.endCode = false;
  cases.push_back({"no_end_code", noEnd});
  GifPicture local = MakePicture(19, 11, 5);
  local.localTable = true;
  cases.push_back({"local_table_only", local});
  GifPicture old = MakePicture(12, 12, 2);
  old.gif87a = true;
  cases.push_back({"gif87a", old});
  return cases;
}

}  // namespace

TEST(GifDecode, EqualsGiflibAndPilOnEveryVariant) {
  // The process id keeps simultaneous runs from sharing a folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tavoro_gif_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::vector<Case> cases = Cases();
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> files;
  for (const Case& c : cases) {
    files.push_back(WriteGif(c.picture));
    paths.push_back((folder / (c.name + ".gif")).string());
    testsupport::WriteFileBytes(paths.back(), files.back());
  }
  // All files are written before this, since one Python process decodes them all.
  std::vector<RgbImage> pil = DecodeWithPil(paths);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    RgbImage expected = Expected(cases[i].picture);
    RgbImage player = DecodeWithPlayer(files[i]);
    RgbImage giflib = DecodeWithGiflib(paths[i]);
    // A player failure ends the test; the other decoders' ok flags are printed when they differ.
    ASSERT_TRUE(player.ok);
    EXPECT_TRUE(player == expected);
    EXPECT_TRUE(player == giflib) << "giflib " << giflib.ok;
    EXPECT_TRUE(player == pil[i]) << "pil " << pil[i].ok;
  }
  // Reached only if no ASSERT returned earlier, so a fatal failure leaves the folder behind.
  std::filesystem::remove_all(folder);
}

TEST(GifDecode, AnInterlacedTenRowImageStoresItsLinesInPassOrder) {
  // Row r of the file holds the colour of its place in the data, so the stored order shows.
  GifPicture picture = MakePicture(3, 10, 4);
  std::vector<int> order = InterlacedRows(10);
  EXPECT_EQ(order, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
  // Row order[i] gets index i, so after interlacing the file's i-th stored row holds colour i.
  for (int i = 0; i < 10; ++i)
    for (int x = 0; x < 3; ++x) picture.pixels[static_cast<size_t>(order[static_cast<size_t>(i)] * 3 + x)] = static_cast<uint8_t>(i);
  picture.interlaced = true;
  std::vector<uint8_t> data = WriteGif(picture);
  app::CGifImage image(data.data(), data.size());
  ASSERT_TRUE(image.Decode());
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(image.Pixels()[static_cast<size_t>(order[static_cast<size_t>(i)]) * image.GetBytesPerRow()], i) << i;
}

TEST(GifDecode, OddWidthsKeepTheirRowsInPlace) {
  // 317 pixels: the row stride (320) differs from the width; every row starts with its own index.
  GifPicture picture = MakePicture(317, 5, 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 317; ++x) picture.pixels[static_cast<size_t>(y * 317 + x)] = static_cast<uint8_t>(y * 40 + x % 7);
  std::vector<uint8_t> data = WriteGif(picture);
  app::CGifImage image(data.data(), data.size());
  ASSERT_TRUE(image.Decode());
  // 317 rounded up to a multiple of 4 is 320.
  ASSERT_EQ(image.GetBytesPerRow(), 320u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 317; ++x)
      ASSERT_EQ(image.Pixels()[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)], y * 40 + x % 7) << x << "," << y;
  EXPECT_TRUE(DecodeWithPlayer(data) == Expected(picture));
}
