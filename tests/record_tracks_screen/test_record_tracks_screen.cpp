// The Record Tracks page of the real player under Xvfb, over a simulated recorder: with a track
// playing, the Record Tracks command (what the Make CD button sends) opens the organizer on its
// third page; the device-list thread names the simulated drive in the status line and lists it
// in the device tree, the track-tree thread fills "All Tracks" and both track lists, and the
// screenshot shows the trees' borders where the template's dialog units put them, measured on
// the same template laid out by the same framework in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "cdrdevice/cd_image_fixture.h"
#include "foundation/app_profile.h"
#include "framework/list_tree_messages.h"
#include "framework/tree_ctrl.h"
#include "framework_screen/virtual_display.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/window/organizer_sheet.h"
#include "resources/record_tracks_ids.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

using framework::CPoint;
using framework::CRect;

namespace {

std::vector<std::string> ToolOutput(const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment = {}) {
  std::vector<std::string> variables{"DISPLAY=" + display};
  variables.insert(variables.end(), environment.begin(), environment.end());
  testsupport::ChildProcess tool(program, arguments, variables);
  std::vector<std::string> lines;
  for (std::string line; tool.ReadLine(line, 30000);) lines.push_back(line);
  tool.Wait();
  return lines;
}

// Where the trees are, relative to the organizer window's top-left corner: the same template
// laid out by the same framework in this process (offscreen).
struct PageGeometry {
  CRect trackTree, deviceTree;
};

PageGeometry MeasurePage(const std::string& folder) {
  PageGeometry geometry;
  COrganizerSheet sheet(nullptr, kOrganizerCaption, nullptr, kRecordTracksPage, folder);
  if (!sheet.ShowPage(kRecordTracksPage, nullptr)) return geometry;
  framework::CWnd* page = sheet.GetPage(kRecordTracksPage);
  CRect window;
  sheet.GetWindowRect(window);
  for (auto [id, rect] : {std::pair{IDC_RECORD_TRACK_TREE, &geometry.trackTree}, std::pair{IDC_RECORD_DEVICE_TREE, &geometry.deviceTree}}) {
    CRect shown;
    page->GetDlgItem(static_cast<framework::UINT>(id))->GetWindowRect(shown);
    *rect = CRect{shown.left - window.left, shown.top - window.top, shown.right - window.left, shown.bottom - window.top};
  }
  sheet.DestroyWindow();
  return geometry;
}

// A window's top-left corner on the screen, as xdotool reports it ("X=..." and "Y=..." lines).
CPoint ScreenCorner(const std::string& display, const std::string& id) {
  CPoint corner;
  for (const std::string& line : ToolOutput(display, "xdotool", {"getwindowgeometry", "--shell", id})) {
    if (line.rfind("X=", 0) == 0) corner.x = std::atoi(line.c_str() + 2);
    if (line.rfind("Y=", 0) == 0) corner.y = std::atoi(line.c_str() + 2);
  }
  return corner;
}

class RecordTracksScreen : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_folder.Path() + name; }
  std::vector<std::string> Environment() const {
    return {"DISPLAY=" + m_display.Name(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + File("runtime"),
            "TAVORO_REGISTRY_DIR=" + m_registry.Folder(), "TAVORO_TEST_ANSWERS=" + File("answers"),
            "TAVORO_PROGRAM_DIR=" + File(""), "TAVORO_AUDIO=null", "TMPDIR=" + File("tmp"),
            "TAVORO_ASPI=sim:HP8100@0.1:" + File("disc")};
  }
  std::string Winsend(const std::vector<std::string>& arguments) {
    const auto lines = ToolOutput(m_display.Name(), WINSEND_PATH, arguments,
                                  {"TAVORO_REGISTRY_DIR=" + m_registry.Folder(), "XDG_RUNTIME_DIR=" + File("runtime")});
    return lines.empty() ? std::string() : lines.front();
  }
  // Asks until the answer is expected; the last answer.
  std::string WinsendUntil(const std::vector<std::string>& arguments, const std::string& expected) {
    std::string answer;
    for (int attempt = 0; attempt < 30 && answer != expected; ++attempt) answer = Winsend(arguments);
    return answer;
  }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
  screentest::VirtualDisplay m_display{"1280x900"};
};

TEST_F(RecordTracksScreen, TheMakeCdCommandOpensThePageWithTheSimulatedDriveAndTheTracksAtTheTemplatesPlaces) {
  ASSERT_FALSE(m_display.Name().empty()) << "Xvfb is installed by scripts/setup";
  for (const char* dir : {"runtime", "tmp", "disc", "SongList", "tracks"}) std::filesystem::create_directory(File(dir));
  std::filesystem::permissions(File("runtime"), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  // Five tracks in the pool, in two lists: "A first" of three and "B second" of two.
  std::vector<std::string> tracks;
  for (int i = 0; i < 5; ++i) {
    tracks.push_back(File("tracks/song" + std::to_string(i + 1) + ".wav"));
    dravtest::WriteWav(tracks.back(), dravtest::Samples(dravtest::kChunk + 100u * static_cast<size_t>(i), static_cast<uint32_t>(40 + i)));
  }
  {
    organizer::COrganizerCatalogue catalogue(File("SongList/"));
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    for (const std::string& track : tracks) ASSERT_EQ(catalogue.AddPoolTrack(track), 3) << track;
    const std::vector<std::pair<const char*, std::vector<int>>> lists = {{"A first", {0, 1, 2}}, {"B second", {3, 4}}};
    for (const auto& [name, members] : lists) {
      organizer::TrackListPtr list;
      ASSERT_EQ(catalogue.LoadTrackListFile(name, &list), 1);
      for (int member : members) list->InsertPath(list->GetCount(), tracks[static_cast<size_t>(member)]);
      ASSERT_TRUE(list->SaveFile());
    }
  }
  const std::string tone = File("tone.wav");
  dravtest::WriteWav(tone, dravtest::Samples(dravtest::kChunk * 400, 7));
  const PageGeometry geometry = MeasurePage(File("measure/"));
  ASSERT_GT(geometry.deviceTree.Width(), 0);

  testsupport::ChildProcess player("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", PLAYER_PATH, "-nologo", tone}, Environment());
  std::vector<std::string> seen;
  auto waitFor = [&](const std::string& expected) {
    for (std::string line; player.ReadLine(line, 60000);) {
      seen.push_back(line);
      if (line == expected) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitFor("status Playing")) << testing::PrintToString(seen);

  // The menu command the Make CD button sends opens the organizer on Record Tracks.
  EXPECT_EQ(Winsend({"Tavoro Player", "WM_COMMAND", "32851"}), "0");
  const auto found = ToolOutput(m_display.Name(), "xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Music Organizer$"});
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(Winsend({"Music Organizer/12320", "TCM_GETCURSEL"}), "2");
  // The device list names the simulated drive; the tree holds "All Tracks" and the two lists
  // with their tracks.
  EXPECT_EQ(WinsendUntil({"Music Organizer/1217", "WM_GETTEXT"}, "HP      CD-Writer+ 8100"), "HP      CD-Writer+ 8100");
  EXPECT_EQ(WinsendUntil({"Music Organizer/1202", "TVM_GETCOUNT"}, "13"), "13");
  EXPECT_EQ(Winsend({"Music Organizer/1203", "TVM_GETCOUNT"}), "1");

  const CPoint organizer = ScreenCorner(m_display.Name(), found.front());
  auto onScreen = [&organizer](CPoint point) { return CPoint{organizer.x + point.x, organizer.y + point.y}; };
  // The screenshot: the trees' borders lie where the template's dialog units put them.
  const QImage screen = m_display.Capture(File(""));
  ASSERT_FALSE(screen.isNull());
  for (const CRect& tree : {geometry.trackTree, geometry.deviceTree}) {
    const CPoint topLeft = onScreen(CPoint{tree.left, tree.top});
    const CPoint bottomRight = onScreen(CPoint{tree.right - 1, tree.bottom - 1});
    const framework::COLORREF inside = screentest::PixelAt(screen, topLeft.x + 1, topLeft.y + 1);
    const framework::COLORREF face = screentest::PixelAt(screen, topLeft.x - 1, topLeft.y - 1);
    // The border column is the rectangle's first; the column left of it is the page's face.
    EXPECT_NE(screentest::PixelAt(screen, topLeft.x, topLeft.y + 5), face);
    EXPECT_EQ(screentest::PixelAt(screen, topLeft.x - 1, topLeft.y + 5), face);
    EXPECT_NE(screentest::PixelAt(screen, bottomRight.x, bottomRight.y - 5), screentest::PixelAt(screen, bottomRight.x + 1, bottomRight.y - 5));
    EXPECT_NE(inside, face);
  }

  testsupport::ChildProcess closer(PLAYER_PATH, {"-nologo", "exitPlayer"}, Environment());
  closer.Wait();
  player.Wait();
}

}  // namespace
