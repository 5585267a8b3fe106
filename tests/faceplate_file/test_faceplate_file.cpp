// Faceplate files written by an independent Python writer (fpt_writer.py, which also encodes the
// GIF images) and read back: header, entry table bounds, layout look-ups and images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "faceplate/faceplate_file.h"
#include "faceplate/gif_test_writer.h"
#include "fpt_fixtures.h"
#include "framework/test_answers.h"
#include "resources/resource.h"
#include "support/scoped_locale.h"

namespace {

using fptfixtures::WriteFpt;
namespace fs = std::filesystem;

// A 2 x 1 image whose left pixel has the colour given and whose right pixel is black.
std::string Image(int id, int r, int g, int b, const std::string& more = "") {
  // The extra text goes after the gif object but inside the entry, so it adds entry keys such as
  // offset or size. For example, Image(5, 200, 10, 20) gives a two-colour palette whose entry 0,
  // the left pixel, is (200, 10, 20).
  return "{\"id\": " + std::to_string(id) + ", \"gif\": {\"width\": 2, \"height\": 1, \"colors\": [[" + std::to_string(r) + "," +
         std::to_string(g) + "," + std::to_string(b) + "], [0,0,0]], \"pixels\": [0, 1]}" + more + "}";
}

// The text is placed into the JSON unescaped, so any quotes in it must already be escaped, as the
// callers do.
std::string Layout(const std::string& text, const std::string& more = "") {
  return "{\"id\": 0, \"text\": \"" + text + "\"" + more + "}";
}

// Red goes in the low byte and blue in the high byte: Rgb(1, 2, 3) is 0x030201.
framework::COLORREF Rgb(int r, int g, int b) { return static_cast<framework::COLORREF>(r | g << 8 | b << 16); }

// The colour of the bitmap's top-left pixel, or nothing without a bitmap.
std::optional<framework::COLORREF> LeftPixel(app::CFaceplateFile& file, uint32_t bitmapId) {
  framework::CScreenDC screen;
  // A null result from LoadBitmap becomes nullopt, whether the id has no image or the image is
  // missing or unreadable.
  auto bitmap = file.LoadBitmap(bitmapId, &screen, nullptr, nullptr, nullptr);
  if (!bitmap) return std::nullopt;
  framework::CDC dc;
  dc.CreateCompatibleDC(&screen);
  framework::CBitmap* previous = dc.SelectObject(bitmap.get());
  framework::COLORREF colour = dc.GetPixel(0, 0);
  // The DC gets its former bitmap back before the loaded one is released at return.
  dc.SelectObject(previous);
  return colour;
}

// opened is what Open returns and staysOpen is IsOpen afterwards. They differ when a file is kept
// for its images but has no usable layout, as in no_layout_images_reachable, where Open fails yet
// image 5 still loads.
struct FileCase {
  const char* name;
  std::string description;
  bool opened;
  bool staysOpen;
  const char* displayName;                      // null: GetName answers nothing
  std::optional<framework::COLORREF> image385;  // the left pixel of bitmap 385 (image 5)
};

const std::string kName = Layout("<name>Blue</name>");

const std::vector<FileCase>& FileCases() {
  // Only version 2 opens, and a table that does not fit closes the file. Entries are found by
  // their offsets, so data stored in reverse still reads, and of two entries with one id the first
  // is used. An entry whose offset plus size wraps past 32 bits or runs past the end is
  // unreadable: a bad layout leaves the file open without a name, and a bad image leaves only that
  // bitmap missing.
  static const std::vector<FileCase> cases = {
      {"version_2", "{\"entries\": [" + kName + ", " + Image(5, 200, 10, 20) + "]}", true, true, "Blue", Rgb(200, 10, 20)},
      {"version_1_rejected", "{\"version\": 1, \"entries\": [" + kName + "]}", false, false, nullptr, std::nullopt},
      {"version_3_rejected", "{\"version\": 3, \"entries\": [" + kName + "]}", false, false, nullptr, std::nullopt},
      {"data_out_of_order", "{\"reverse_data\": true, \"entries\": [" + kName + ", " + Image(5, 1, 2, 3) + "]}", true, true,
       "Blue", Rgb(1, 2, 3)},
      {"two_layouts_first_used", "{\"entries\": [" + kName + ", " + Layout("<name>Red</name>") + "]}", true, true, "Blue",
       std::nullopt},
      {"two_image_5_first_used", "{\"entries\": [" + kName + ", " + Image(5, 9, 8, 7) + ", " + Image(5, 70, 80, 90) + "]}",
       true, true, "Blue", Rgb(9, 8, 7)},
      // With a count of 2 the table needs 36 bytes; the layout's data supplies the second record.
      {"table_one_past_end", "{\"count\": 2, \"entries\": [" + Layout("<name>Blu</") + "]}", false, false, nullptr,
       std::nullopt},
      {"table_ends_at_end", "{\"count\": 2, \"entries\": [" + Layout("<name>Blue</") + "]}", true, true, "Blue",
       std::nullopt},
      {"count_2_to_32_less_1", "{\"count\": 4294967295, \"entries\": [" + kName + "]}", false, false, nullptr, std::nullopt},
      {"count_0", "{\"count\": 0, \"entries\": [" + kName + "]}", false, true, nullptr, std::nullopt},
      {"no_layout_images_reachable", "{\"entries\": [" + Image(5, 4, 5, 6) + "]}", false, true, nullptr, Rgb(4, 5, 6)},
      {"layout_offset_past_end", "{\"entries\": [" + Layout("<name>Blue</name>", ", \"offset\": 100000") + ", " +
                                     Image(5, 4, 5, 6) + "]}",
       false, true, nullptr, Rgb(4, 5, 6)},
      {"layout_empty", "{\"entries\": [" + Layout("") + ", " + Image(5, 4, 5, 6) + "]}", true, true, nullptr, Rgb(4, 5, 6)},
      {"layout_short", "{\"entries\": [" + Layout("<name>Blue</name>", ", \"size\": 4096") + "]}", false, true, nullptr,
       std::nullopt},
      {"layout_wrapping_32_bits", "{\"entries\": [" + Layout("<name>Blue</name>", ", \"offset\": 4294967295, \"size\": 17") +
                                      "]}",
       false, true, nullptr, std::nullopt},
      {"image_offset_wrapping_32_bits", "{\"entries\": [" + kName + ", " +
                                            Image(5, 1, 1, 1, ", \"offset\": 4294967280, \"size\": 32") + "]}",
       true, true, "Blue", std::nullopt},
      {"image_size_past_end", "{\"entries\": [" + kName + ", " + Image(5, 1, 1, 1, ", \"size\": 100000") + "]}", true, true,
       "Blue", std::nullopt},
      {"image_not_a_gif", "{\"entries\": [" + kName + ", {\"id\": 5, \"hex\": \"00112233\"}]}", true, true, "Blue",
       std::nullopt},
  };
  return cases;
}

class FaceplateFiles : public testing::TestWithParam<FileCase> {};

TEST_P(FaceplateFiles, OpenWithinTheirBounds) {
  const FileCase& c = GetParam();
  const fs::path path = WriteFpt(c.name, c.description);
  app::CFaceplateFile file;
  EXPECT_EQ(file.Open(path.string(), false), c.opened);
  EXPECT_EQ(file.IsOpen(), c.staysOpen);
  std::string name;
  // GetName must succeed exactly when a name is expected; an empty layout still opens but gives no
  // name.
  EXPECT_EQ(file.GetName(name), c.displayName != nullptr);
  if (c.displayName) {
    EXPECT_EQ(name, c.displayName);
  }
  EXPECT_EQ(LeftPixel(file, 385), c.image385);
}

INSTANTIATE_TEST_SUITE_P(Faceplate, FaceplateFiles, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(FaceplateFile, EntryDataUpTo16MiBIsRead) {
  // Exactly 16 MiB (16777216 bytes) is accepted and one byte more is refused, by both Open and
  // ReadEntryData.
  for (uint32_t size : {16u << 20, (16u << 20) + 1}) {
    const fs::path path = WriteFpt("big_" + std::to_string(size),
                                   "{\"entries\": [{\"id\": 0, \"fill\": {\"byte\": 32, \"length\": " + std::to_string(size) +
                                       "}}]}");
    app::CFaceplateFile file;
    // The expectations follow kMaxFaceplateEntryData, so they stay tied to the constant rather
    // than to a written number.
    EXPECT_EQ(file.Open(path.string(), false), size <= app::kMaxFaceplateEntryData) << size;
    std::vector<uint8_t> data;
    EXPECT_EQ(file.ReadEntryData(0, data), size <= app::kMaxFaceplateEntryData);
  }
}

TEST(FaceplateFile, KeepsHeaderAndTableAndAnswersStrings) {
  // The JSON keys second and reserved set header fields that Open keeps as read, as checked below;
  // the layout entry's type is 4.
  const fs::path path = WriteFpt(
      "strings", "{\"second\": 7, \"reserved\": 3735928559, \"entries\": [" +
                     Layout("<faceplate><name>Blue</name><transport><text enabled=\\\"0,0,0\\\" disabled=\\\"153,153,102\\\">"
                            "<media><size \\\"LARGE\\\"><promo>http://example.com/promo</promo>",
                            ", \"type\": 4") +
                     ", " + Image(41, 1, 2, 3) + "]}");
  app::CFaceplateFile file;
  ASSERT_TRUE(file.Open(path.string(), false));
  EXPECT_EQ(file.FileName(), "strings.fpt");
  EXPECT_EQ(file.Version(), 2);
  EXPECT_EQ(file.SecondVersion(), 7);
  EXPECT_EQ(file.Reserved(), 0xDEADBEEFu);
  ASSERT_EQ(file.Entries().size(), 2u);
  EXPECT_EQ(file.Entries()[0].id, 0);
  EXPECT_EQ(file.Entries()[0].type, 4);
  // With two entries the table ends at byte 36, where the first entry's data begins, and the
  // second entry's data follows directly after it.
  EXPECT_EQ(file.Entries()[0].offset, 36u);
  EXPECT_EQ(file.Entries()[1].id, 41);
  EXPECT_EQ(file.Entries()[1].offset, 36u + file.Entries()[0].size);

  std::string text;
  // A string id is answered through its layout id from the parsed rows; where one id has several
  // rows, the first one is answered.
  ASSERT_TRUE(file.GetString(text, 4139));
  EXPECT_EQ(text, "0,0,0");  // the first of the two rows 310
  ASSERT_TRUE(file.GetString(text, 4148));
  EXPECT_EQ(text, "LARGE");
  ASSERT_TRUE(file.GetString(text, 14100));
  EXPECT_EQ(text, "http://example.com/promo");
  EXPECT_FALSE(file.GetString(text, 4140));  // no layout id
  EXPECT_FALSE(file.GetString(text, 4141));  // a layout id without a row

  char buffer[8];
  // A null buffer asks for the room needed: the 24-character address plus its terminator, which is
  // 25. An 8-byte buffer takes 7 characters and the terminator, and 7 is returned.
  EXPECT_EQ(file.LoadString(14100, nullptr, 0), 25);
  EXPECT_EQ(file.LoadString(14100, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "http://");
  // With no row for the id, nothing is copied and 0 comes back.
  EXPECT_EQ(file.LoadString(4141, buffer, sizeof buffer), 0);

  // Bitmap 479 is drawn from image 41, the file's only image.
  EXPECT_EQ(LeftPixel(file, 479), Rgb(1, 2, 3));
  EXPECT_EQ(LeftPixel(file, 999), std::nullopt);  // no image replaces it
  EXPECT_EQ(LeftPixel(file, 476), std::nullopt);  // mapped, but the file has no image 1

  // Close empties the table and the rows, so name look-ups fail afterwards.
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Entries().empty());
  EXPECT_TRUE(file.Rows().empty());
  EXPECT_FALSE(file.GetName(text));
}

// A short buffer takes whole characters only: a cut inside one would be drawn as a stray mark.
// The promotion address is UTF-8 ("caf\u00e9/\u20ac"); a Mac name grows as it becomes UTF-8.
TEST(FaceplateFile, AShortBufferTakesWholeCharactersOfTheCodePage) {
  // Mac names are converted for the current locale, so the expected bytes below hold only under
  // UTF-8.
  testsupport::ScopedLocale locale("C.UTF-8");
  // The name is three single 0x8E bytes, which are Mac é, and the address holds the UTF-8 bytes of
  // é and of the euro sign.
  const fs::path path = WriteFpt(
      "utf8_strings", "{\"entries\": [" +
                          Layout("<name charset=\\\"mac\\\">\\u008e\\u008e\\u008e</name>"
                                 "<promo>caf\\u00c3\\u00a9/\\u00e2\\u0082\\u00ac</promo>") +
                          "]}");
  app::CFaceplateFile file;
  ASSERT_TRUE(file.Open(path.string(), false));
  std::string name;
  ASSERT_TRUE(file.GetName(name));
  EXPECT_EQ(name, "\xC3\xA9\xC3\xA9\xC3\xA9");  // three bytes in the file, six in the name

  struct Cut {
    size_t size;
    const char* text;
  };
  // Each size includes the terminator. Size 5 fits "caf" but not the two bytes of é, 6 fits
  // "café", 7 to 9 stop before the euro sign's three bytes, and 10 fits all nine bytes.
  for (const Cut& c : {Cut{5, "caf"}, Cut{6, "caf\xC3\xA9"}, Cut{7, "caf\xC3\xA9/"}, Cut{8, "caf\xC3\xA9/"},
                       Cut{9, "caf\xC3\xA9/"}, Cut{10, "caf\xC3\xA9/\xE2\x82\xAC"}}) {
    char buffer[16];
    const int copied = file.LoadString(IDS_PROMO_ADDRESS, buffer, c.size);
    EXPECT_STREQ(buffer, c.text) << c.size;
    // The return value counts the bytes copied, without the terminator.
    EXPECT_EQ(copied, static_cast<int>(std::strlen(c.text))) << c.size;
  }
}

TEST(FaceplateFile, ReportsTransparentColourAndSize) {
  const fs::path path = WriteFpt(
      "transparent", "{\"entries\": [" + kName +
                         ", {\"id\": 33, \"gif\": {\"width\": 3, \"height\": 2, \"colors\": [[10,20,30],[40,50,60],[0,0,0],[1,1,1]],"
                         " \"pixels\": [0,1,2,3,0,1], \"transparent\": 1}}]}");
  app::CFaceplateFile file;
  ASSERT_TRUE(file.Open(path.string(), false));
  framework::CScreenDC screen;
  bool transparent = false;
  framework::COLORREF key = 0;
  auto bitmap = file.LoadBitmap(539, &screen, nullptr, &transparent, &key);
  ASSERT_TRUE(bitmap);
  // The bitmap keeps the GIF's 3 x 2 size.
  EXPECT_EQ(bitmap->GetSize(), (framework::CSize{3, 2}));
  EXPECT_TRUE(transparent);
  // The key is the palette colour at transparent index 1, (40, 50, 60).
  EXPECT_EQ(key, Rgb(40, 50, 60));
}

// A picture that claims more pixels than a face can use is taken as missing, however small its
// data: a blank GIF of millions of pixels is a few kilobytes.
TEST(FaceplateFile, PicturesLargerThanAFaceAreMissing) {
  struct Case {
    int width, height;
    bool loaded;
  };
  // The cases sit on each side of 2048 pixels per side and of 1024 x 1024 = 1048576 pixels in all.
  // For example, 1025 x 1024 is 1049600 pixels and is refused even though each side is under 2048.
  for (const Case& c : {Case{317, 400, true}, Case{2048, 1, true}, Case{2049, 1, false}, Case{1, 2049, false},
                        Case{1024, 1024, true}, Case{1025, 1024, false}}) {
    giftest::GifPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.minimumCodeSize = 2;
    // Four palette entries fit minimum code size 2, and entry 0, used by every pixel, is (200, 10,
    // 10).
    picture.colors = {200, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The pixel count is multiplied as size_t, not int.
    picture.pixels.assign(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), 0);
    std::string hex;
    // The image bytes come from giftest::WriteGif and are handed to the fixture writer as hex
    // digits, high nibble first.
    for (const uint8_t byte : giftest::WriteGif(picture)) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    const std::string name = "large_" + std::to_string(c.width) + "x" + std::to_string(c.height);
    const fs::path path = WriteFpt(name, "{\"entries\": [" + kName + ", {\"id\": 5, \"hex\": \"" + hex + "\"}]}");
    app::CFaceplateFile file;
    // The file opens whatever the picture's size; only the bitmap load depends on it.
    ASSERT_TRUE(file.Open(path.string(), false)) << name;
    EXPECT_EQ(LeftPixel(file, 385), c.loaded ? std::optional(Rgb(200, 10, 10)) : std::nullopt) << name;
  }
}

TEST(FaceplateFile, OtherVersionsAreReportedOnlyWhenAsked) {
  const fs::path old = WriteFpt("old", "{\"version\": 1, \"entries\": [" + kName + "]}");
  const fs::path answers = fptfixtures::TestFolder() / "answers.txt";
  // The answers file is read through TAVORO_TEST_ANSWERS once Reset is called, and it supplies
  // replies for box 1391. The text "answer box:1391" on stderr is how the test detects that the
  // box was shown.
  std::ofstream(answers) << "box:1391 1\nbox:1391 1\n";
  setenv("TAVORO_TEST_ANSWERS", answers.c_str(), 1);
  framework::TestAnswers::Reset();
  struct Case {
    fs::path path;
    bool show;
    bool reported;
  };
  // An old file is reported only when show is set, and a missing file is not reported even then.
  // Open is passed false here, so any report must come from IsValidFaceplateFile.
  for (const Case& c : {Case{old, false, false}, Case{old, true, true}, Case{old.string() + ".missing", true, false}}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app::IsValidFaceplateFile(c.path.string(), c.show));
    app::CFaceplateFile file;
    EXPECT_FALSE(file.Open(c.path.string(), false));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("answer box:1391") != std::string::npos, c.reported) << c.path << " " << err;
  }
  // Clearing the variable and resetting keeps later tests from seeing these answers.
  unsetenv("TAVORO_TEST_ANSWERS");
  framework::TestAnswers::Reset();
}

TEST(FaceplateFile, IdTablesAreComplete) {
  // The counts pin the sizes of the string and bitmap id tables, and every bitmap id must map to a
  // nonzero image id.
  EXPECT_EQ(app::FaceplateStringIds().size(), 16u);
  ASSERT_EQ(app::FaceplateBitmapIds().size(), 46u);
  for (uint32_t id : app::FaceplateBitmapIds()) EXPECT_NE(app::FaceplateImageIdForBitmap(id), 0) << id;
  EXPECT_EQ(app::FaceplateImageIdForBitmap(476), 1);
  EXPECT_EQ(app::FaceplateImageIdForBitmap(529), 46);
  EXPECT_EQ(app::FaceplateLayoutIdForString(4149), 303);
  // 101 maps to 0, meaning no layout id, as 4140 does in the strings test.
  EXPECT_EQ(app::FaceplateLayoutIdForString(101), 0);
}

}  // namespace
