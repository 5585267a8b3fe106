// A faceplate fetched for a track becomes the face the player shows: the real player on Xvfb is
// captured on its own face, then handed a server track that names a faceplate it does not have,
// which it fetches from a loopback server standing in for the program's faceplate service; the
// face it shows afterwards holds the fetched images, pixel for pixel.
#include <QImage>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "face_fixture.h"
#include "faceplate_naming_track.h"
#include "player_on_display.h"
#include "resources/face_bitmap_ids.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/http_file_server.h"
#include "support/test_data_dir.h"

namespace {

using facerender::Picture;
using faceshow::PlayerOnDisplay;

// The images of tests/data/faceplates/Painted.fpt, as tools/fixtures/make_painted_faceplate.py
// draws them: the strip, and a transport image 20 rows taller than the program's own.
Picture PaintedStrip() { return facefixture::Solid(317, 20, 0xE65A14, 0x1428C8); }
Picture PaintedTransport() { return facefixture::Solid(317, 121, 0x28A050, 0xFADC1E); }

// Rows of the transport image below the sliders and buttons, above the status strip, whose top
// two rows the face lays over the transport's last two: nothing else is drawn there.
constexpr int kOpenTransportTop = 97, kStatusStripOverlap = 2;

struct PaintedFace {
  int x = 0, y = 0, width = 0, height = 0;
};

// Reads the player's lines until a paint whose size differs from unlike's (any paint without
// unlike); false when none comes.
bool WaitForPaintOfOtherSize(PlayerOnDisplay& player, const PaintedFace* unlike, PaintedFace* painted, std::string* seen) {
  return player.WaitForLineWhere(
      [&](const std::string& line) {
        PaintedFace p;
        if (std::sscanf(line.c_str(), "painted %d %d %d %d", &p.x, &p.y, &p.width, &p.height) != 4) return false;
        if (unlike && p.width == unlike->width && p.height == unlike->height) return false;
        *painted = p;
        return true;
      },
      PlayerOnDisplay::kLineWaitMs, seen);
}

// How many pixels of the picture's rows [firstRow, endRow) differ from the screen, the picture's
// top-left corner at (x, y) of the screen.
int PixelsUnlike(const QImage& screen, int x, int y, const Picture& picture, int firstRow, int endRow) {
  int unlike = 0;
  for (int py = firstRow; py < endRow; ++py)
    for (int px = 0; px < picture.width; ++px) {
      const bool inside = screen.valid(x + px, y + py);
      unlike += !inside || (screen.pixel(x + px, y + py) & 0xFFFFFF) != picture.At(px, py);
    }
  return unlike;
}

TEST(FaceplateDownloadScreen, TheFetchedFaceplateIsTheFaceThePlayerShowsNext) {
  const faceshow::FaceplateNamingTrack track("Painted", "painted", 2);
  ASSERT_TRUE(track.Ready());
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";

  // The player starts on its own face; the track comes afterwards, from a second start.
  PlayerOnDisplay player(display.Name(), nullptr, false, {}, {track.ServiceEnvironment()}, false, "dlg:537 1\n");
  PaintedFace before, after;
  std::string seen;
  ASSERT_TRUE(WaitForPaintOfOtherSize(player, nullptr, &before, &seen)) << seen;
  const QImage beforeShot = display.Capture(player.Folder());
  ASSERT_FALSE(beforeShot.isNull()) << "import is installed by scripts/setup";
  beforeShot.save(QString::fromStdString(tavoro_test_keepsake("faceplate_download_before.png")));
  const int stripTop = facefixture::ProgramBitmap(IDB_FACE_TOP).height;
  const Picture ownStrip = facefixture::ProgramBitmap(IDB_FACE_STRIP);
  ASSERT_GT(ownStrip.width, 0);
  EXPECT_EQ(PixelsUnlike(beforeShot, before.x, before.y + stripTop, ownStrip, 0, ownStrip.height), 0) << "the program's own strip";
  const Picture strip = PaintedStrip(), transport = PaintedTransport();
  EXPECT_GT(PixelsUnlike(beforeShot, before.x, before.y + stripTop, strip, 0, strip.height), strip.width * strip.height * 9 / 10);

  // Once the track's texts arrive the player offers the faceplate and the user takes it (OK);
  // the new face is taller, so its first paint is the first of another size.
  const int handedOver = player.HandOver({track.Address()});
  EXPECT_EQ(testsupport::ExitCode(handedOver), 0) << handedOver;
  ASSERT_TRUE(WaitForPaintOfOtherSize(player, &before, &after, &seen)) << seen;
  const QImage afterShot = display.Capture(player.Folder());
  ASSERT_FALSE(afterShot.isNull());
  afterShot.save(QString::fromStdString(tavoro_test_keepsake("faceplate_download_after.png")));
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height + transport.height - facefixture::ProgramBitmap(IDB_FACE_TRANSPORT).height);
  EXPECT_EQ(PixelsUnlike(afterShot, after.x, after.y + stripTop, strip, 0, strip.height), 0) << "the fetched strip";
  EXPECT_EQ(PixelsUnlike(afterShot, after.x, after.y + stripTop + strip.height, transport, kOpenTransportTop,
                         transport.height - kStatusStripOverlap),
            0)
      << "the fetched transport image below the buttons, to the status strip";

  EXPECT_EQ(testsupport::ReadFileBytes(player.Folder() + "FacePlates/Painted.fpt"), testsupport::ReadFileBytes(tavoro_test_data("faceplates/Painted.fpt")));
  const std::string requests = testsupport::HttpFileServerRequests(track.Service());
  EXPECT_NE(requests.find("GET /cgi-bin/faceplate?Painted HTTP/1.0"), std::string::npos) << requests;
}

}  // namespace
