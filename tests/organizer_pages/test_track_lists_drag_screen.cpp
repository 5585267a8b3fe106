// A row dragged over the Track Lists page's tree on a real display (Xvfb): the screenshot that
// another program (ImageMagick's import) takes shows the row's drag image where the drag says
// it is, drawn through its mask.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

// Pixels of the screenshot under the image's opaque pixels that differ from the image.
int DragImageMismatches(const QImage& shot, const QImage& image, const QImage& mask, int left, int top) {
  int mismatches = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(mask.pixel(x, y)) >= 128) continue;
      if (left + x >= shot.width() || top + y >= shot.height() || shot.pixel(left + x, top + y) != image.pixel(x, y)) ++mismatches;
    }
  return mismatches;
}

TEST(TrackListsDragScreen, TheRowsDragImageInFlightIsOnTheScreenWhereTheDragPutsIt) {
  screentest::VirtualDisplay screen("900x600");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  const std::string track = folder.Path() + "Alpha Song.wav";
  std::filesystem::copy_file(tavoro_test_data("wav/sine_s16_mono_11025.wav"), track);
  testsupport::ChildProcess window("drag_image_window", {folder.Path(), track},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  std::string ready;
  ASSERT_TRUE(window.ReadLine(ready, 30000)) << "the drag begins over the tree";
  int left = 0, top = 0;
  ASSERT_EQ(std::sscanf(ready.c_str(), "ready %d %d", &left, &top), 2) << ready;

  const QImage image = QImage(QString::fromStdString(folder.Path() + "drag.png")).convertToFormat(QImage::Format_RGB32);
  const QImage mask = QImage(QString::fromStdString(folder.Path() + "mask.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), mask.size());
  // The image is the row's icon and title, its letters (past the narrow icon column) opaque,
  // the window colour about them transparent.
  int titleInk = 0, opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool shown = qGray(mask.pixel(x, y)) < 128;
      opaque += shown;
      titleInk += shown && x > 40 && qGray(image.pixel(x, y)) < 128;
    }
  EXPECT_GT(titleInk, 20) << "the title's letters";
  EXPECT_LT(opaque, image.width() * image.height() / 2) << "the window colour shows through";

  // The window server shows the image once it has drawn it: a few captures at the most.
  int mismatches = -1;
  for (int attempt = 0; attempt < 20 && mismatches != 0; ++attempt) {
    const QImage shot = screen.Capture(folder.Path());
    ASSERT_FALSE(shot.isNull());
    mismatches = DragImageMismatches(shot, image, mask, left, top);
  }
  EXPECT_EQ(mismatches, 0) << "the drag image at " << left << "," << top;
}

}  // namespace
