// A scan on a real display, while the player window is the active one: what the organizer tells
// or asks afterwards (a folder that cannot be walked, a track list's file that moved) comes in a
// window that belongs to the organizer window and stands centred over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/gdi_types.h"
#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

struct ShownBox {
  framework::CRect frame;
  std::string owner;
  std::string title;
  std::vector<std::string> lines;
};

struct ScanSeen {
  framework::CRect organizer;
  std::vector<ShownBox> boxes;
  std::vector<ShownBox> searching;  // the "Searching..." progress windows
  int scanned = -1;
};

// Runs scan_report_window over the catalogue in folder with args after it; what it printed.
ScanSeen RunScan(const testsupport::TempFolder& folder, const std::vector<std::string>& args) {
  ScanSeen seen;
  screentest::VirtualDisplay screen("1024x768");
  EXPECT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  if (screen.Name().empty()) return seen;
  std::filesystem::create_directories(folder.Path() + "SongList");
  std::vector<std::string> all{folder.Path() + "SongList/"};
  all.insert(all.end(), args.begin(), args.end());
  testsupport::ChildProcess window("scan_report_window", all,
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path(),
                                    "TAVORO_PROGRAM_DIR=" + folder.Path()});
  EXPECT_TRUE(window.Started());
  ShownBox* last = nullptr;  // the window the title and text lines describe
  for (std::string line; window.ReadLine(line, 30000);) {
    int a = 0, b = 0, c = 0, d = 0;
    char owner[16] = {};
    if (std::sscanf(line.c_str(), "organizer %d %d %d %d", &a, &b, &c, &d) == 4) seen.organizer = {a, b, c, d};
    if (std::sscanf(line.c_str(), "box %d %d %d %d %15s", &a, &b, &c, &d, owner) == 5)
      last = &seen.boxes.emplace_back(ShownBox{{a, b, c, d}, owner, {}, {}});
    if (std::sscanf(line.c_str(), "searching %d %d %d %d %15s", &a, &b, &c, &d, owner) == 5)
      last = &seen.searching.emplace_back(ShownBox{{a, b, c, d}, owner, {}, {}});
    if (line.rfind("title ", 0) == 0 && last) last->title = line.substr(6);
    if (line.rfind("text ", 0) == 0 && last) last->lines.push_back(line.substr(5));
    if (std::sscanf(line.c_str(), "scanned %d", &a) == 1) {
      seen.scanned = a;
      break;
    }
  }
  return seen;
}

// Belongs to the organizer and is centred over it (the halves of an odd difference round down).
void ExpectOverTheOrganizer(const ShownBox& box, const framework::CRect& organizer) {
  EXPECT_EQ(box.owner, "organizer");
  EXPECT_LE(std::abs((box.frame.left + box.frame.right) - (organizer.left + organizer.right)), 1);
  EXPECT_LE(std::abs((box.frame.top + box.frame.bottom) - (organizer.top + organizer.bottom)), 1);
}

TEST(ScanReportScreen, AFolderThatCannotBeScannedIsToldInABoxCentredOverTheOrganizer) {
  testsupport::TempFolder folder;
  const std::string missing = folder.Path() + "no such folder";
  const ScanSeen seen = RunScan(folder, {missing});
  EXPECT_EQ(seen.scanned, 0) << "nothing joined";
  ASSERT_GT(seen.organizer.Width(), 0);
  ASSERT_EQ(seen.boxes.size(), 1u);
  const ShownBox& box = seen.boxes[0];
  EXPECT_EQ(box.lines, (std::vector<std::string>{"These folders could not be scanned:", "", missing + ": does not exist"}));
  ExpectOverTheOrganizer(box, seen.organizer);
}

// The scan's check of the track lists asks about the moved track over the organizer too.
TEST(ScanReportScreen, ATrackListsMovedTrackIsAskedAboutInADialogCentredOverTheOrganizer) {
  testsupport::TempFolder folder;
  std::filesystem::create_directories(folder.Path() + "music");
  // A walk takes MP3 files; one that joins makes the scan check the lists.
  std::filesystem::copy_file(tavoro_test_data("mp3/l3_m1_44k_switched_blocks.mp3"), folder.Path() + "music/Delta.mp3");
  const ScanSeen seen = RunScan(folder, {folder.Path() + "music/", folder.Path() + "gone/Moved.mp3"});
  EXPECT_EQ(seen.scanned, 1) << "Delta joined";
  ASSERT_GT(seen.organizer.Width(), 0);
  ASSERT_EQ(seen.boxes.size(), 1u);
  EXPECT_EQ(seen.boxes[0].title, "Missing Track Error");
  ExpectOverTheOrganizer(seen.boxes[0], seen.organizer);
}

}  // namespace

// Search... for the moved track: its progress window belongs to the organizer too and stands over
// it, so that it is above the window the user works in.
TEST(ScanReportScreen, TheSearchForAMovedTrackShowsItsProgressOverTheOrganizer) {
  testsupport::TempFolder folder;
  std::filesystem::create_directories(folder.Path() + "music");
  std::filesystem::copy_file(tavoro_test_data("mp3/l3_m1_44k_switched_blocks.mp3"), folder.Path() + "music/Delta.mp3");
  const ScanSeen seen = RunScan(folder, {folder.Path() + "music/", folder.Path() + "gone/Moved.mp3", "search"});
  EXPECT_EQ(seen.scanned, 1) << "Delta joined";
  ASSERT_GT(seen.organizer.Width(), 0);
  ASSERT_EQ(seen.searching.size(), 1u) << "no Searching window was seen";
  EXPECT_EQ(seen.searching[0].title, "Searching...");
  ExpectOverTheOrganizer(seen.searching[0], seen.organizer);
}
