// gifconv from outside: its PPM against PIL's decode and, with --over, against the image laid
// over the colour by hand; its one-line report; its refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "gif_test_writer.h"
#include "player_decode.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

using namespace giftest;

namespace {

struct ToolRun {
  int status = -1;
  std::string output;
};

// Runs the built gifconv through the shell and sends both stdout and stderr into one file. Paths
// are wrapped in single quotes, and only the first line of the output is kept, since the tool's
// report is one line.
ToolRun Gifconv(const std::string& arguments, const std::filesystem::path& folder) {
  std::filesystem::path out = folder / "stdout.txt";
  std::string command = (tavoro_program_dir() / "gifconv").string() + " " + arguments + " > '" + out.string() + "' 2>&1";
  ToolRun run;
  int raw = std::system(command.c_str());
  // std::system returns a raw wait status, so it goes through ExitCode before it is compared with
  // 0 or 1.
  run.status = testsupport::ExitCode(raw);
  std::ifstream in(out);
  std::getline(in, run.output);
  return run;
}

RgbImage ReadPpm(const std::filesystem::path& path) {
  RgbImage image;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  // Skips the single whitespace byte that ends a P6 header, so the first pixel byte is not taken
  // as part of the header.
  in.get();
  image.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // ok is set only for binary P6 with a maximum of 255 and exactly width x height x 3 pixel bytes,
  // so a short or overlong file fails.
  image.ok = magic == "P6" && maximum == 255 && image.rgb.size() == static_cast<size_t>(image.width * image.height * 3);
  return image;
}

}  // namespace

TEST(Gifconv, WritesTheColoursReportsTheKeyAndDrawsOverAColour) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tavoro_gifconv_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  GifPicture picture;
  // Eight colours need a minimum code size of 3, and index 5 is keyed as transparent.
  picture.width = 317, picture.height = 21, picture.minimumCodeSize = 3, picture.interlaced = true, picture.transparentIndex = 5;
  // Colour i is (30i, 7 + i, 200), so the transparent index 5 is (150, 12, 200), the colour the
  // report names.
  for (int i = 0; i < 8; ++i) picture.colors.insert(picture.colors.end(), {static_cast<uint8_t>(30 * i), static_cast<uint8_t>(7 + i), 200});
  // i / 317 is the row number, so each row's runs of three indices are shifted by one from the row
  // above.
  for (int i = 0; i < picture.width * picture.height; ++i) picture.pixels.push_back(static_cast<uint8_t>((i / 3 + i / 317) % 8));
  std::string gif = (folder / "keyed.gif").string();
  testsupport::WriteFileBytes(gif, WriteGif(picture));

  ToolRun plain = Gifconv("'" + gif + "' '" + (folder / "plain.ppm").string() + "'", folder);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.output, "317x21 transparent 150,12,200");
  RgbImage written = ReadPpm(folder / "plain.ppm");
  ASSERT_TRUE(written.ok);
  EXPECT_TRUE(written == DecodeWithPil({gif})[0]);

  // With --over, keyed pixels take the colour 1,2,3 and every other pixel keeps its palette
  // colour; the loop below checks this pixel by pixel.
  ToolRun over = Gifconv("--over 1,2,3 '" + gif + "' '" + (folder / "over.ppm").string() + "'", folder);
  EXPECT_EQ(over.status, 0);
  RgbImage drawn = ReadPpm(folder / "over.ppm");
  ASSERT_TRUE(drawn.ok);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    uint8_t index = picture.pixels[i];
    const uint8_t* want = index == 5 ? reinterpret_cast<const uint8_t*>("\1\2\3") : &picture.colors[index * 3u];
    ASSERT_TRUE(std::equal(want, want + 3, drawn.rgb.begin() + static_cast<std::ptrdiff_t>(i * 3))) << i;
  }

  std::vector<uint8_t> cut = WriteGif(picture);
  // Half a file ends in the middle of the data, and the tool must refuse it with exit status 1 and
  // a message.
  cut.resize(cut.size() / 2);
  testsupport::WriteFileBytes((folder / "cut.gif").string(), cut);
  ToolRun refused = Gifconv("'" + (folder / "cut.gif").string() + "' '" + (folder / "cut.ppm").string() + "'", folder);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("cannot be decoded"), std::string::npos) << refused.output;
  // A colour given with only two parts must also end with status 1.
  EXPECT_EQ(Gifconv("--over 1,2 a b", folder).status, 1);
  std::filesystem::remove_all(folder);
}
