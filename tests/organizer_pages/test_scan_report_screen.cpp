// A scan of a folder that cannot be walked, on a real display: the organizer says which folder
// and why in a box that belongs to the organizer window and stands centred over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/gdi_types.h"
#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

namespace {

struct ShownBox {
  framework::CRect frame;
  std::string owner;
  std::vector<std::string> lines;
};

TEST(ScanReportScreen, AFolderThatCannotBeScannedIsToldInABoxCentredOverTheOrganizer) {
  screentest::VirtualDisplay screen("1024x768");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  std::filesystem::create_directories(folder.Path() + "SongList");
  const std::string missing = folder.Path() + "no such folder";
  testsupport::ChildProcess window("scan_report_window", {folder.Path() + "SongList/", missing},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path(),
                                    "TAVORO_PROGRAM_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  framework::CRect organizer;
  std::vector<ShownBox> boxes;
  int scanned = -1;
  for (std::string line; window.ReadLine(line, 30000);) {
    int a = 0, b = 0, c = 0, d = 0;
    char owner[16] = {};
    if (std::sscanf(line.c_str(), "organizer %d %d %d %d", &a, &b, &c, &d) == 4) organizer = {a, b, c, d};
    if (std::sscanf(line.c_str(), "box %d %d %d %d %15s", &a, &b, &c, &d, owner) == 5) boxes.push_back({{a, b, c, d}, owner, {}});
    if (line.rfind("text ", 0) == 0 && !boxes.empty()) boxes.back().lines.push_back(line.substr(5));
    if (std::sscanf(line.c_str(), "scanned %d", &a) == 1) {
      scanned = a;
      break;
    }
  }
  EXPECT_EQ(scanned, 0) << "nothing joined";
  ASSERT_GT(organizer.Width(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  const ShownBox& box = boxes[0];
  EXPECT_EQ(box.lines, (std::vector<std::string>{"These folders could not be scanned:", "", missing + ": does not exist"}));
  EXPECT_EQ(box.owner, "organizer");
  // Centred over the organizer (the halves of an odd difference round down).
  EXPECT_LE(std::abs((box.frame.left + box.frame.right) - (organizer.left + organizer.right)), 1);
  EXPECT_LE(std::abs((box.frame.top + box.frame.bottom) - (organizer.top + organizer.bottom)), 1);
}

}  // namespace
