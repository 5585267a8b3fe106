// fptpack run as a process: what it packs equals, byte for byte, what the independent Python
// writer makes of the same layout and images, and the reader reads it back; bad arguments fail.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "faceplate/faceplate_file.h"
#include "fpt_fixtures.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// Runs fptpack through std::system with stderr dropped, and turns the wait status into the exit
// code.
int Fptpack(const std::string& arguments) {
  const std::string command = "'" + (tavoro_program_dir() / "fptpack").string() + "' " + arguments + " 2>/dev/null";
  const int raw = std::system(command.c_str());
  return testsupport::ExitCode(raw);
}

// kBlue's transparent index 1 has the colour 9,9,9, which comes back as the key 0x090909 below; it
// has four colours for three pixels.
const std::string kRed = R"({"width": 2, "height": 1, "colors": [[200,0,0],[0,0,0]], "pixels": [0, 1]})";
const std::string kBlue = R"({"width": 1, "height": 3, "colors": [[0,0,200],[9,9,9],[1,1,1],[2,2,2]], "pixels": [0, 1, 2], "transparent": 1})";
const std::string kLayout = "<faceplate><name>Packed</name><media><size \\\"SMALL\\\"></faceplate>";

fs::path Dir() { return fptfixtures::TestFolder(); }

TEST(Fptpack, PacksWhatTheIndependentWriterWrites) {
  const fs::path red = fptfixtures::WriteGif("pack_red", kRed), blue = fptfixtures::WriteGif("pack_blue", kBlue);
  const fs::path layout = Dir() / "pack_layout.txt";
  std::ofstream(layout) << "<faceplate><name>Packed</name><media><size \"SMALL\"></faceplate>";
  const fs::path packed = Dir() / "packed.fpt";
  // Images are given as ID=path, 41 before 5, and the expected file lists its entries in that same
  // order after the layout's id 0.
  ASSERT_EQ(Fptpack("-o '" + packed.string() + "' '" + layout.string() + "' 41='" + blue.string() + "' 5='" + red.string() + "'"), 0);
  const fs::path expected = fptfixtures::WriteFpt(
      "pack_expected", "{\"entries\": [{\"id\": 0, \"text\": \"" + kLayout + "\"}, {\"id\": 41, \"gif\": " + kBlue +
                           "}, {\"id\": 5, \"gif\": " + kRed + "}]}");
  // Compares the whole files, so any difference in the header, offsets or image encoding fails
  // here.
  EXPECT_EQ(testsupport::ReadFileText(packed), testsupport::ReadFileText(expected));

  app::CFaceplateFile file;
  ASSERT_TRUE(file.Open(packed.string(), false));
  std::string text;
  ASSERT_TRUE(file.GetName(text));
  EXPECT_EQ(text, "Packed");
  ASSERT_TRUE(file.GetString(text, 4148));
  EXPECT_EQ(text, "SMALL");
  framework::CScreenDC screen;
  bool transparent = false;
  framework::COLORREF key = 0;
  // Bitmap 479 comes from image 41, the 1x3 blue one, with its transparent key; bitmap 385 comes
  // from image 5, the red one.
  auto bitmap = file.LoadBitmap(479, &screen, nullptr, &transparent, &key);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetSize(), (framework::CSize{1, 3}));
  EXPECT_TRUE(transparent);
  EXPECT_EQ(key, 0x090909u);
  ASSERT_TRUE(file.LoadBitmap(385, &screen, nullptr, nullptr, nullptr));
}

TEST(Fptpack, RefusesBadImagesAndIds) {
  const fs::path red = fptfixtures::WriteGif("refuse_red", kRed);
  const fs::path layout = Dir() / "refuse_layout.txt";
  std::ofstream(layout) << "<name>x</name>";
  const fs::path junk = Dir() / "junk.gif";
  std::ofstream(junk) << "GIF89a\x01";
  const std::string r = "'" + red.string() + "'";
  // Each bad list must fail: id 0, id 47, a non-numeric or empty id, id 5 given twice, a truncated
  // GIF and a missing GIF.
  for (const std::string& images : {"0=" + r, "47=" + r, "x=" + r, "=" + r, "5=" + r + " 5=" + r, "5='" + junk.string() + "'",
                                    "5='" + (Dir() / "missing.gif").string() + "'"}) {
    const fs::path out = Dir() / "refused.fpt";
    // Removing the output first makes the check below prove that this run wrote nothing, not that
    // an earlier case did.
    fs::remove(out);
    EXPECT_EQ(Fptpack("-o '" + out.string() + "' '" + layout.string() + "' " + images), 1) << images;
    EXPECT_FALSE(fs::exists(out)) << images;
  }
  // Without -o, or with a missing layout file, the status is 1.
  EXPECT_EQ(Fptpack("'" + layout.string() + "'"), 1);
  EXPECT_EQ(Fptpack("-o '" + (Dir() / "x.fpt").string() + "' '" + (Dir() / "missing.txt").string() + "'"), 1);
}

}  // namespace
