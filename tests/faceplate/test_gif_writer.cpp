// The GIF87a writer: what it writes reads back through giflib and PIL as the colours it had.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "gif_test_writer.h"
#include "player_decode.h"

using namespace giftest;

namespace {

// Builds the test image for one colour count. The palette always has all 256 entries, but each
// pixel index is taken modulo colors, so only the first colors entries are used. With colors = 1
// every pixel is index 0.
GifPicture WithColors(int colors, int width, int height) {
  GifPicture picture;
  // A minimum code size of 8 fits the 256-entry palette, whatever colors is.
  picture.width = width, picture.height = height, picture.minimumCodeSize = 8;
  for (int i = 0; i < 256; ++i)
    picture.colors.insert(picture.colors.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i)});
  // Seeding with colors makes each count's image differ from the next one while staying the same
  // on every run.
  uint32_t state = static_cast<uint32_t>(colors);
  for (int i = 0; i < width * height; ++i) {
    state = state * 1103515245u + 12345u;
    // Every fifth pixel takes a pseudo-random index from the generator's upper bits, and the rest
    // take i / 9, which gives runs of nine equal indices. For colors = 4, pixel 11 gets 11 / 9 =
    // 1, so it uses index 1.
    picture.pixels.push_back(static_cast<uint8_t>((i % 5 == 0 ? (state >> 16) : static_cast<uint32_t>(i / 9)) % static_cast<uint32_t>(colors)));
  }
  return picture;
}

}  // namespace

TEST(GifWriter, OneTo256ColoursReadBackIdenticallyThroughGiflibAndPil) {
  // The process id in the folder name keeps concurrent runs from writing into each other's files.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tavoro_gifw_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  std::vector<RgbImage> sources;
  for (int colors = 1; colors <= 256; ++colors) {
    // A few large images so that the writer's table starts afresh several times.
    bool large = colors % 64 == 0;
    // Counts 64, 128, 192 and 256 give 317 x 207 = 65619 pixels; every other count gives 23 x 11 =
    // 253.
    GifPicture picture = WithColors(colors, large ? 317 : 23, large ? 207 : 11);
    std::vector<uint8_t> file = WriteGif(picture);
    app::CGifImage image(file.data(), file.size());
    framework::CScreenDC screen;
    // Odd counts are saved from the prepared device bitmap (read back and matched to the
    // table), even ones from the kept decoded pixels.
    std::unique_ptr<framework::CBitmap> bitmap;
    if (colors % 2) {
      ASSERT_TRUE(image.Draw(&screen, 2, nullptr));
    } else {
      bitmap = image.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr);
      ASSERT_TRUE(bitmap);
    }
    paths.push_back((folder / ("saved" + std::to_string(colors) + ".gif")).string());
    // Saving needs the image prepared first by Draw or CreateBitmap; the second test shows that an
    // unprepared image writes nothing.
    ASSERT_TRUE(image.SaveToFile(paths.back())) << colors;
    // The reference is the original file as the player decodes it, and the saved copy must decode
    // to the same colours.
    sources.push_back(DecodeWithPlayer(file));
  }
  // PIL is started once for all 256 saved files, not once per file.
  std::vector<RgbImage> pil = DecodeWithPil(paths);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    ASSERT_TRUE(sources[i].ok);
    EXPECT_TRUE(DecodeWithGiflib(paths[i]) == sources[i]);
    EXPECT_TRUE(pil[i] == sources[i]);
    std::ifstream in(paths[i], std::ios::binary);
    char signature[6];
    in.read(signature, 6);
    // Every saved file must start with the older GIF87a signature.
    EXPECT_EQ(std::string(signature, 6), "GIF87a");
  }
  std::filesystem::remove_all(folder);
}

TEST(GifWriter, TheStreamFormLeadsWithItsFourBytesAndAnUnpreparedImageWritesNothing) {
  GifPicture picture = WithColors(5, 9, 4);
  std::vector<uint8_t> file = WriteGif(picture);
  app::CGifImage image(file.data(), file.size());
  std::ostringstream unprepared;
  EXPECT_FALSE(image.SaveToStream(unprepared));
  EXPECT_TRUE(unprepared.str().empty());
  EXPECT_FALSE(image.SaveToFile((std::filesystem::temp_directory_path() / "tavoro_never.gif").string()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "tavoro_never.gif"));

  framework::CScreenDC screen;
  ASSERT_TRUE(image.Draw(&screen, 2, nullptr));
  std::ostringstream stream;
  ASSERT_TRUE(image.SaveToStream(stream));
  std::string bytes = stream.str();
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4));
  EXPECT_EQ(bytes.substr(4, 6), "GIF87a");
  EXPECT_EQ(bytes.back(), ';');
  std::vector<uint8_t> written(bytes.begin() + 4, bytes.end());
  EXPECT_TRUE(DecodeWithPlayer(written) == DecodeWithPlayer(file));
}
