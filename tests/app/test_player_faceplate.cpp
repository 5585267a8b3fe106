// The engine's faceplate choice: the first name of a list that can be selected wins; a track's
// list (text item 48, written into real track files) offers only plain names of the faceplate
// folder, never a path, a drive form or a hidden name, even when such a file exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "faceplate/faceplate_bitmaps.h"
#include "faceplate/faceplate_manager.h"
#include "engine/media_node.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "tests/app/player_fixture.h"

namespace {

namespace fs = std::filesystem;

class PlayerFaceplateTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    m_root = fs::path(File("faces"));
    fs::create_directories(m_root / "FacePlates" / "sub");
    fs::create_directories(m_root / "other");
    const fs::path shipped = fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources/faceplates/TavoroMusicPlayer.fpt";
    for (const fs::path& copy : {m_root / "FacePlates/Blue.fpt", m_root / "FacePlates/Green.fpt", m_root / "FacePlates/sub/Red.fpt",
                                 m_root / "FacePlates/.Hidden.fpt", m_root / "other/Red.fpt", m_root / "Up.fpt"})
      fs::copy_file(shipped, copy, fs::copy_options::overwrite_existing);
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return (m_root / "FacePlates").string() + "/"; });
    app::SetFaceplateManager(m_manager.get());
  }
  void TearDown() override {
    app::SetFaceplateManager(nullptr);
    m_manager.reset();
    apptest::InProcessPlayer::TearDown();
  }

  std::string Selected() const { return m_manager->GetSelectedName().value_or("(none)"); }

  // A playable track whose faceplate list is faces.
  std::string Track(const std::string& faces) {
    const std::string track = File("faced.qv1");
    const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
    const std::string command =
        std::string(TRACKGEN_PATH) + " --text 48='" + faces + "' --song '" + wav + "' '" + track + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return track;
  }

  fs::path m_root;
  std::unique_ptr<app::CFaceplateManager> m_manager;
};

TEST_F(PlayerFaceplateTest, TheFirstNameThatCanBeSelectedWins) {
  struct Case {
    std::string list;
    int result;
    const char* selected;
  };
  const std::string other = (m_root / "other").string() + "/";
  const Case cases[] = {
      {"Blue", 1, "Blue"},
      {"Missing,Green,Blue", 1, "Green"},
      {"Missing,Gone", 0, "Green"},  // nothing selectable: the face stays
      {"", 0, "Green"},
      {"Red:" + other, 1, ""},  // the profile's folder form (name stored whole)
      {"generic", 1, "generic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(Engine().SelectFaceplate(c.list, false), c.result);
    EXPECT_EQ(Selected(), *c.selected ? std::string(c.selected) : c.list);
  }
}

TEST_F(PlayerFaceplateTest, ATrackOffersOnlyPlainNamesOfTheFaceplateFolder) {
  const std::string other = (m_root / "other").string() + "/";
  struct Case {
    std::string faces;
    const char* selected;  // afterwards, starting from Blue
  };
  const Case cases[] = {
      {"../Up", "Blue"},
      {"sub/Red", "Blue"},
      {"Red:" + other, "Blue"},
      {".Hidden", "Blue"},
      {"sub\\Red", "Blue"},
      {"../Up,sub/Red,Red:" + other + ",.Hidden,Green", "Green"},
      {"Missing,Green", "Green"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    ASSERT_EQ(Engine().SelectFaceplate("Blue", false), 1);
    ASSERT_EQ(Engine().OpenFile(Track(c.faces), 1), 0);
    EXPECT_EQ(Selected(), c.selected);
    Engine().CloseMedia();
  }
}

// The window fits each face it is given: a faceplate whose transport image is 20 rows taller
// than the shipped one's makes it taller, and the shipped one shorter again.
TEST_F(PlayerFaceplateTest, TheWindowFitsTheFaceOfEachFaceplate) {
  fs::copy_file(fs::path(TAVORO_TEST_DATA) / "faceplates/Painted.fpt", m_root / "FacePlates/Painted.fpt");
  // The face draws from the manager's faceplate, as the program's does.
  struct BitmapsFrom {
    app::FaceplateBitmaps* earlier = app::TheFaceplateBitmaps();
    explicit BitmapsFrom(app::FaceplateBitmaps* bitmaps) { app::SetFaceplateBitmaps(bitmaps); }
    ~BitmapsFrom() { app::SetFaceplateBitmaps(earlier); }
  } bitmaps(m_manager.get());
  auto* frame = dynamic_cast<framework::CFrameWnd*>(m_app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  frame->ShowWindow(framework::SW_SHOWNORMAL);
  std::map<std::string, int> heights;
  for (const char* name : {"Blue", "Painted", "Blue"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Engine().SelectFaceplate(name, false), 1);
    int width = 0, height = 0;
    Engine().GetFaceSize(&width, &height);
    framework::CRect client;
    frame->GetActiveView()->GetClientRect(client);
    EXPECT_EQ(client.Width(), width);
    EXPECT_EQ(client.Height(), height);
    heights[name] = height;
  }
  EXPECT_EQ(heights["Painted"] - heights["Blue"], 20);
}

// The build puts the default faceplate in the program's faceplate folder, where start-up looks
// for the stored name's default.
TEST(DefaultFaceplate, LiesBesideTheProgramAndSelectsByItsDefaultName) {
  const fs::path folder = fs::path(PLAYER_PATH).parent_path() / "FacePlates";
  ASSERT_TRUE(fs::exists(folder / "TavoroMusicPlayer.fpt"));
  app::CFaceplateManager manager([&] { return folder.string() + "/"; });
  ASSERT_TRUE(manager.SelectFaceplate("TavoroMusicPlayer"));
  std::string name;
  ASSERT_TRUE(manager.File().GetName(name));
  EXPECT_EQ(name, "Tavoro Music Player");
}

}  // namespace
