// The faceplate manager over files from the Python writer in a folder of the test's own, with a
// program string table of the test's: selection by name, the look-up order, colours and sizes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "faceplate/faceplate_manager.h"
#include "fpt_fixtures.h"
#include "framework/resource/resource_module.h"
#include "support/app_resource_module_scope.h"

namespace {

namespace fs = std::filesystem;

class FaceplateManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = fptfixtures::TestFolder() / "faceplate_manager" / "FacePlates";
    m_other = fptfixtures::TestFolder() / "faceplate_manager" / "other";
    fs::create_directories(m_folder);
    fs::create_directories(m_other);
    Write(m_folder / "Blue.fpt", "<name>Blue Steel</name><transport><bevel \\\"1,2,3\\\"><media><size \\\"SMALL\\\">", true);
    Write(m_other / "Blue.fpt", "<name>Other Blue</name><media><size \\\"MEDIUM\\\">", false);
    framework::ResourceSet program;
    program.strings = {{4146, "9,9,9"}, {4147, "-1"}, {4139, "0,0,0"}, {4148, "LARGE"}, {10041, "QMP-QV"}};
    m_program.emplace(std::make_shared<framework::ResourceModule>(program));
  }

  void Write(const fs::path& path, const std::string& layout, bool image) {
    const std::string entries = "{\"id\": 0, \"text\": \"" + layout + "\"}" +
                                (image ? ", {\"id\": 5, \"gif\": {\"width\": 2, \"height\": 1, \"colors\": [[1,2,3],[4,5,6]], \"pixels\": [0,1]}}"
                                       : "");
    fs::copy_file(fptfixtures::WriteFpt("manager_" + path.parent_path().filename().string(), "{\"entries\": [" + entries + "]}"),
                  path, fs::copy_options::overwrite_existing);
  }

  app::CFaceplateManager Manager() { return app::CFaceplateManager([this] { return m_folder.string() + "/"; }); }

  std::string Name(app::CFaceplateManager& manager) {
    std::string name;
    manager.File().GetName(name);
    return name;
  }

  std::optional<testsupport::AppResourceModuleScope> m_program;
  fs::path m_folder, m_other;
};

TEST_F(FaceplateManagerTest, SelectsByName) {
  struct Case {
    std::string name;
    bool selected;
    const char* stored;  // the selected name afterwards
    bool generic;
    const char* displayName;
  };
  const std::string other = "Blue:" + m_other.string() + "/";
  const Case cases[] = {
      {"Blue", true, "Blue", false, "Blue Steel"},
      {"Blue.fpt", true, "Blue", false, "Blue Steel"},
      {other, true, other.c_str(), false, "Other Blue"},
      {"Blue:" + m_other.string(), true, nullptr, false, "Other Blue"},  // a folder without its separator
      {"generic", true, "generic", true, ""},
      {"GENERIC", true, "GENERIC", true, ""},
      {"Generic2", true, "Generic2", true, ""},
      {"Missing", false, "Generic2", false, ""},
  };
  app::CFaceplateManager manager = Manager();
  EXPECT_TRUE(manager.IsGeneric());
  EXPECT_FALSE(manager.GetSelectedName());
  for (const Case& c : cases) {
    EXPECT_EQ(manager.SelectFaceplate(c.name), c.selected) << c.name;
    ASSERT_TRUE(manager.GetSelectedName()) << c.name;
    EXPECT_EQ(*manager.GetSelectedName(), c.stored ? std::string(c.stored) : c.name) << c.name;
    EXPECT_EQ(manager.IsGeneric(), c.generic) << c.name;
    EXPECT_EQ(Name(manager), c.displayName) << c.name;
  }
}

// A listed file is selected by its name alone, ".fpt" in any case; a name stored for the next
// start is a listed file's name first and read as a track's name only when there is none.
TEST_F(FaceplateManagerTest, SelectsAListedFileByItsNameAndAStoredNameAsListedFirst) {
  Write(m_folder / "Case.FPT", "<name>Upper Case</name>", false);
  Write(m_folder / "Both.FPT", "<name>Both Upper</name>", false);
  Write(m_folder / "Both.fpt", "<name>Both Lower</name>", false);
  Write(m_folder / "Rock: Live.fpt", "<name>Rock Live</name>", false);
  fs::create_directories(m_folder / "Dir.fpt");
  const std::string other = "Blue:" + m_other.string() + "/";
  struct Case {
    std::string name;
    bool listed;               // selected by SelectListedFaceplate
    const char* listedAs;      // its display name then
    const char* storedAs;      // the display name SelectStoredFaceplate gives, null: none
    const char* selectedName;  // the selected name after SelectStoredFaceplate, null: name
  };
  const Case cases[] = {
      {"Blue", true, "Blue Steel", "Blue Steel", nullptr},
      {"Case", true, "Upper Case", "Upper Case", nullptr},
      {"Both", true, "Both Lower", "Both Lower", nullptr},
      {"Rock: Live", true, "Rock Live", "Rock Live", nullptr},
      {"Blue.fpt", false, nullptr, "Blue Steel", "Blue"},
      {other, false, nullptr, "Other Blue", nullptr},
      {"Dir", false, nullptr, nullptr, nullptr},
      {"../FacePlates/Blue", false, nullptr, "Blue Steel", nullptr},  // never a listed file's name
      {"", false, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::CFaceplateManager manager = Manager();
    ASSERT_TRUE(manager.SelectFaceplate("Generic"));
    EXPECT_EQ(manager.SelectListedFaceplate(c.name), c.listed);
    EXPECT_EQ(*manager.GetSelectedName(), c.listed ? c.name : "Generic");
    EXPECT_EQ(Name(manager), c.listed ? c.listedAs : "");

    app::CFaceplateManager nextStart = Manager();
    EXPECT_EQ(nextStart.SelectStoredFaceplate(c.name), c.storedAs != nullptr);
    EXPECT_EQ(Name(nextStart), c.storedAs ? c.storedAs : "");
    if (c.storedAs) {
      EXPECT_EQ(*nextStart.GetSelectedName(), c.selectedName ? c.selectedName : c.name);
    }
  }
  app::CFaceplateManager manager = Manager();
  EXPECT_TRUE(manager.SelectListedFaceplate("Generic"));
  EXPECT_TRUE(manager.IsGeneric());
}

TEST_F(FaceplateManagerTest, FailedSelectionKeepsTheOpenFaceplate) {
  app::CFaceplateManager manager = Manager();
  ASSERT_TRUE(manager.SelectFaceplate("Blue"));
  EXPECT_FALSE(manager.SelectFaceplate("Missing"));
  EXPECT_EQ(*manager.GetSelectedName(), "Blue");
  EXPECT_EQ(Name(manager), "Blue Steel");
}

// A start shows the stored faceplate, else the program's default one, else the built-in face:
// whatever it shows is selected by name, so that the Faceplate menu marks it.
TEST_F(FaceplateManagerTest, AStartFallsBackToTheDefaultFaceplateThenToTheBuiltInFace) {
  const fs::path defaultFile = m_folder / (std::string(app::kDefaultFaceplate) + ".fpt");
  Write(defaultFile, "<name>Default Face</name>", false);
  std::ofstream(m_folder / "Broken.fpt") << "not a faceplate";
  const struct {
    const char* stored;
    bool defaultThere;
    std::string selected;
    const char* shown;  // the faceplate's name; empty for the built-in face
  } cases[] = {
      {"Blue", true, "Blue", "Blue Steel"},
      {"Missing", true, app::kDefaultFaceplate, "Default Face"},
      {"Broken", true, app::kDefaultFaceplate, "Default Face"},
      {"Blue:relative", true, app::kDefaultFaceplate, "Default Face"},
      {"Generic", true, "Generic", ""},
      {"Missing", false, app::kBuiltInFaceName, ""},
      {app::kDefaultFaceplate, false, app::kBuiltInFaceName, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.defaultThere ? "" : ", no default"));
    if (!c.defaultThere) fs::remove(defaultFile);
    app::CFaceplateManager manager = Manager();
    manager.SelectStartFaceplate(c.stored);
    ASSERT_TRUE(manager.GetSelectedName());
    EXPECT_EQ(*manager.GetSelectedName(), c.selected);
    EXPECT_EQ(manager.IsGeneric(), std::string(c.shown).empty());
    EXPECT_EQ(Name(manager), c.shown);
  }
}

// "NAME:FOLDER" names a faceplate of another folder only when that folder is absolute: a
// relative one would be looked for wherever the player was started.
TEST_F(FaceplateManagerTest, AFolderAfterAColonIsTakenOnlyWhenAbsolute) {
  const fs::path started = fs::current_path();
  fs::current_path(m_other.parent_path());
  app::CFaceplateManager manager = Manager();
  const bool relative = manager.SelectFaceplate("Blue:" + m_other.filename().string());
  const bool absolute = manager.SelectFaceplate("Blue:" + m_other.string());
  fs::current_path(started);
  EXPECT_FALSE(relative);
  EXPECT_TRUE(absolute);
  EXPECT_EQ(Name(manager), "Other Blue");
}

// A FIFO named like a faceplate in the user's folder, selected by name or opened as a file, is
// refused at once: the open never waits for a writer, and the faceplate open before stays.
TEST_F(FaceplateManagerTest, AFifoNamedLikeAFaceplateIsRefusedAtOnce) {
  const std::string fifo = (m_folder / "Pipe.fpt").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  app::CFaceplateManager manager = Manager();
  ASSERT_TRUE(manager.SelectFaceplate("Blue"));
  auto refused = std::async(std::launch::async, [&] {
    app::CFaceplateFile file;
    return !app::IsValidFaceplateFile(fifo, false) && !file.Open(fifo, false) && !manager.SelectFaceplate("Pipe");
  });
  if (refused.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Lets an open that waits for a writer go on, so that the test ends.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    refused.wait();
    if (writer >= 0) close(writer);
    FAIL() << "the open waited for a writer";
  }
  EXPECT_TRUE(refused.get());
  EXPECT_EQ(*manager.GetSelectedName(), "Blue");
  EXPECT_EQ(Name(manager), "Blue Steel");
}

TEST_F(FaceplateManagerTest, StringsFromTheFaceplateThenTheProgram) {
  app::CFaceplateManager manager = Manager();
  // Generic: the program's texts, the bevel colours among them.
  EXPECT_EQ(app::GetFaceplateColour(manager, 4146, true), 0x090909);
  EXPECT_EQ(app::GetFaceplateColour(manager, 4147, true), -1);
  EXPECT_EQ(app::GetFaceplateSize(manager), 3);

  ASSERT_TRUE(manager.SelectFaceplate("Blue"));
  EXPECT_EQ(app::GetFaceplateColour(manager, 4146, true), 0x030201);
  EXPECT_EQ(app::GetFaceplateColour(manager, 4139, true), 0);           // the program's 0,0,0
  EXPECT_EQ(app::GetFaceplateColour(manager, 4139, false), -1);         // no fallback asked
  EXPECT_EQ(app::GetFaceplateSize(manager), 1);
  ASSERT_TRUE(manager.SelectFaceplate("Blue:" + m_other.string() + "/"));
  EXPECT_EQ(app::GetFaceplateColour(manager, 4146, true), -1);          // faceplate only
  EXPECT_EQ(app::GetFaceplateSize(manager), 2);

  char buffer[8];
  EXPECT_EQ(manager.LoadString(4148, nullptr, 0, true), 7);             // "MEDIUM" and its end
  EXPECT_EQ(manager.LoadString(4139, nullptr, 0, true), 0);             // no fallback without a buffer
  EXPECT_EQ(manager.GetClientTag(buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "QMP-QV");
  EXPECT_EQ(manager.GetClientTag(buffer, 4), 3);
}

TEST_F(FaceplateManagerTest, BitmapsOnlyFromASelectedFaceplate) {
  app::CFaceplateManager manager = Manager();
  framework::CScreenDC screen;
  EXPECT_FALSE(manager.LoadFaceplateBitmap(&screen, 385, nullptr, nullptr, nullptr));
  ASSERT_TRUE(manager.SelectFaceplate("Blue"));
  EXPECT_TRUE(manager.LoadFaceplateBitmap(&screen, 385, nullptr, nullptr, nullptr));
  EXPECT_FALSE(manager.LoadFaceplateBitmap(nullptr, 385, nullptr, nullptr, nullptr));
  EXPECT_FALSE(manager.LoadFaceplateBitmap(&screen, 0, nullptr, nullptr, nullptr));
  ASSERT_TRUE(manager.SelectFaceplate("Generic"));
  EXPECT_FALSE(manager.LoadFaceplateBitmap(&screen, 385, nullptr, nullptr, nullptr));
}

// Run under LeakSanitizer in the asan build: each switch closes one file and opens the other.
// A 24-bit DIB of width x 1 pixels, every pixel (blue, green, red).
std::vector<uint8_t> OneRowDib(int width, uint8_t blue, uint8_t green, uint8_t red) {
  std::vector<uint8_t> dib(40, 0);
  dib[0] = 40, dib[4] = static_cast<uint8_t>(width), dib[8] = 1, dib[12] = 1, dib[14] = 24;
  for (int x = 0; x < width; ++x) dib.insert(dib.end(), {blue, green, red});
  while (dib.size() % 4) dib.push_back(0);
  return dib;
}

TEST_F(FaceplateManagerTest, ResourcesAndPlainBitmapsComeFromTheProgram) {
  framework::ResourceSet program;
  program.bitmaps[385] = OneRowDib(3, 1, 2, 3);  // the faceplate replaces 385 with its image 5
  program.icons[128] = {0, 0, 1, 0};
  program.cursors[421] = {0, 0, 2, 0};
  auto module = std::make_shared<framework::ResourceModule>(program);
  testsupport::AppResourceModuleScope bitmaps(module);

  app::CFaceplateManager manager = Manager();
  EXPECT_EQ(manager.GetResourceHandle(), nullptr);
  ASSERT_TRUE(manager.SelectFaceplate("Blue"));
  EXPECT_EQ(manager.GetResourceHandle(), module);

  struct Case {
    uint32_t id;
    framework::ResourceKind kind;
    const std::vector<uint8_t>* data;
  };
  const Case cases[] = {{385, framework::ResourceKind::Bitmap, &module->Resources().bitmaps.at(385)},
                        {128, framework::ResourceKind::Icon, &module->Resources().icons.at(128)},
                        {421, framework::ResourceKind::Cursor, &module->Resources().cursors.at(421)},
                        {421, framework::ResourceKind::Bitmap, nullptr},
                        {128, framework::ResourceKind::Cursor, nullptr},
                        {385, framework::ResourceKind::String, nullptr}};
  for (const Case& c : cases) {
    auto found = manager.FindResource(c.id, c.kind);
    EXPECT_EQ(found.has_value(), c.data != nullptr) << c.id;
    if (found) {
      EXPECT_EQ(manager.LoadResource(*found), c.data) << c.id;
    }
  }

  // The faceplate's image for 385 is what the face draws; LoadBitmap measures the program's.
  framework::CDC dc;
  auto faceplate = manager.LoadFaceplateBitmap(&dc, 385, nullptr, nullptr, nullptr);
  ASSERT_TRUE(faceplate);
  EXPECT_EQ(faceplate->GetSize(), (framework::CSize{2, 1}));
  auto own = manager.LoadBitmap(385);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetSize(), (framework::CSize{3, 1}));
  EXPECT_FALSE(manager.LoadBitmap(386));
}

TEST_F(FaceplateManagerTest, SwitchesBetweenTwoFaceplatesAThousandTimes) {
  app::CFaceplateManager manager = Manager();
  framework::CScreenDC screen;
  const std::string other = "Blue:" + m_other.string() + "/";
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(manager.SelectFaceplate(i % 2 ? other : "Blue")) << i;
    ASSERT_EQ(Name(manager), i % 2 ? "Other Blue" : "Blue Steel") << i;
    ASSERT_EQ(manager.LoadFaceplateBitmap(&screen, 385, nullptr, nullptr, nullptr) != nullptr, i % 2 == 0) << i;
  }
}

TEST(FaceplateColour, ParsesLikeTheStringTable) {
  struct Case {
    const char* text;
    long colour;
  };
  for (const Case& c : {Case{"12,34,56", 12 + 34 * 256 + 56 * 65536}, Case{"300,0,0", 44}, Case{"12,34", -1}, Case{"-1", -1},
                        Case{"", -1}, Case{",,1,,2,,,3", 1 + 2 * 256 + 3 * 65536}, Case{" 7, x,9,4", 7 + 9 * 65536},
                        Case{"-1,-1,-1", 0xFFFFFF}, Case{"1,2,3,4", 0x030201}, Case{"99999999999999,0,0", 99999999999999 % 256}}) {
    EXPECT_EQ(app::ParseFaceplateColour(c.text), c.colour) << c.text;
  }
}

TEST(FaceplateNames, AFileNameLosesItsExtensionInAnyCaseAndOnlyThat) {
  for (const auto& [file, base] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Blue.fpt", "Blue"}, {"Blue.FPT", "Blue"}, {"Blue.fPt", "Blue"}, {"a.fpt.b.fpt", "a.fpt.b"},
           {"Rock, Live.fpt", "Rock, Live"}, {"Blue", "Blue"}, {"Blue.fptx", "Blue.fptx"}, {".fpt", ""}}) {
    EXPECT_EQ(app::FaceplateFileBase(file), base) << file;
  }
}

TEST(FaceplateNames, FromTracksOnlyPlainBaseNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  for (const Case& c : {Case{"Blue", true}, Case{"Blue Steel 2.fpt", true}, Case{"../x", false}, Case{"a/b", false},
                        Case{"c:d", false}, Case{".x", false}, Case{"", false}, Case{"a\\b", false}, Case{"/abs", false}}) {
    EXPECT_EQ(app::IsPlainFaceplateName(c.name), c.plain) << c.name;
  }
}

}  // namespace
