// The player's window under Xvfb: the program runs with a faceplate made of test images, its
// window is captured with `import` and every pixel outside the text areas must be what the test
// draws itself from the face's layout rules; every text area holds pixels of its text colour.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/smoothed_ink.h"
#include "face_fixture.h"
#include "player_on_display.h"
#include "framework/framework_test_environment.h"
#include "framework/gdi_objects.h"
#include "framework/sys_colors.h"
#include "platform/registry.h"
#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/shown_window.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

using faceshow::Display;
using faceshow::PlayerOnDisplay;
using faceshow::WriteToneWav;
using facefixture::Faceplate;
using facefixture::ProgramBitmap;
using facerender::Canvas;
using facerender::Picture;
using facerender::TextArea;

uint32_t Rgb(framework::COLORREF c) { return (framework::GetRValue(c) << 16) | (framework::GetGValue(c) << 8) | framework::GetBValue(c); }


// The status font's width of "99:59" and cell height: a 15-pixel Liberation Sans cell.
framework::CSize StatusTimeExtent() {
  framework::CFont font;
  font.CreateFont(15, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "Arial");
  QFontMetrics metrics(font.QtFont());
  return {metrics.horizontalAdvance("99:59"), font.CellHeight()};
}

struct Expected {
  std::unique_ptr<Canvas> canvas;
  std::vector<TextArea> texts;
  // Areas whose pixels move with the playing track (the seek thumb, the level meter).
  std::vector<TextArea> moving;
};

// With a track: how the transport shows it.
enum class Transport { kNoTrack, kStopped, kPlaying, kPaused };

// What a face is made of: its bitmaps (the faceplate's, else the program's), the colours that
// stand for a missing transport or panel image, the media size word and the text colours.
struct FaceSpec {
  std::function<Picture(int)> bitmap;
  long transportColour = -1, panelColour = -1;
  std::string sizeWord;
  uint32_t linkDisabledText = 0x999966, infoText = 0, tabText = 0, tabDisabledText = 0x999966;
  const uint32_t* artKey = nullptr;
};

FaceSpec FaceplateSpec(const Faceplate& f) {
  FaceSpec spec;
  spec.bitmap = [&f](int id) {
    auto found = f.bitmaps.find(id);
    return found != f.bitmaps.end() ? found->second : id == 380 || id == 381 ? Picture{} : ProgramBitmap(id);
  };
  spec.linkDisabledText = facefixture::kLinkDisabled, spec.infoText = facefixture::kInfoText;
  spec.tabText = facefixture::kTabText, spec.tabDisabledText = facefixture::kTabDisabled;
  spec.artKey = &f.artKey;
  return spec;
}

// The face with no track, collapsed or expanded, as the layout rules place it.
Expected DrawExpectedFace(const FaceSpec& face, bool expanded, Transport transport = Transport::kNoTrack) {
  const bool track = transport != Transport::kNoTrack;
  std::map<int, Picture> cache;
  auto b = [&](int id) -> const Picture& {
    auto found = cache.find(id);
    if (found == cache.end()) found = cache.emplace(id, face.bitmap(id)).first;
    return found->second;
  };
  auto maskOf = [&](int id, const Picture& image) { return b(id).width == image.width ? &b(id) : nullptr; };
  const Picture& top = b(477);
  const bool transportImage = face.transportColour == -1, panelImage = face.panelColour == -1;
  const int T1 = top.height, T = T1 + b(476).height;
  const int P = T + (transportImage ? b(380).height : 101), ph = panelImage ? b(381).height : 207;
  int W = std::max({top.width, b(476).width, transportImage ? b(380).width : 317});
  if (!panelImage) W = std::max(W, 317);
  const int s = StatusTimeExtent().cy + 5;
  const int H = P + (expanded ? ph : 0) + s - 1;
  Expected e{std::make_unique<Canvas>(W, H, 0xFF00FF), {}, {}};
  Canvas& c = *e.canvas;
  if (top.width) c.Draw(top, 0, 0);
  c.Draw(b(476), 0, T1);
  if (transportImage) c.Draw(b(380), 0, T);
  else c.Fill(0, T, 317, T + 101, uint32_t(face.transportColour));
  if (expanded) {
    if (panelImage) c.Draw(b(381), 0, P);
    else c.Fill(0, P, 317, P + 207, uint32_t(face.panelColour));
  }
  // Transport buttons: stop lit while stopped, play while playing, pause while paused.
  const bool playing = transport == Transport::kPlaying, paused = transport == Transport::kPaused;
  c.Draw(b(412), 62, T + 72), c.Draw(b(playing || paused ? 136 : 137), 93, T + 72), c.Draw(b(paused ? 387 : 386), 124, T + 72);
  c.Draw(b(playing ? 135 : 134), 155, T + 72), c.Draw(b(414), 186, T + 72);
  // Link buttons, disabled without a track, their texts in the second colour.
  for (int y : {3, 35, 67}) {
    const Picture& link = b(469);
    c.Draw(link, 259, T + y);
    e.texts.push_back({259, T + y, 259 + link.width, T + y + link.height, face.linkDisabledText, "link button"});
  }
  // Seek slider at value 0: track at (64, T + 48), the thumb at the track's start.
  const Picture& seekTrack = b(157);
  const Picture& seekThumb = b(384);
  c.Draw(seekTrack, 64, T + 48, maskOf(545, seekTrack));
  c.Draw(seekThumb, 65, T + 48 - (seekThumb.height - seekTrack.height) / 2, maskOf(390, seekThumb));
  // Volume slider at full volume: the thumb at the track's top.
  const Picture& volumeTrack = b(158);
  const Picture& volumeThumb = b(385);
  c.Draw(volumeTrack, 3, T + 2, maskOf(546, volumeTrack));
  c.Draw(volumeThumb, 3 - (volumeThumb.width - volumeTrack.width) / 2, T + 3, maskOf(388, volumeThumb));
  e.texts.push_back({54, T + 6, 206, T + 45, face.infoText, "track information"});
  c.Draw(b(372), 30, T + 10), c.Draw(b(372), 39, T + 10);
  if (track) {
    e.moving.push_back({62, T + 44, 186, T + 60, 0, "seek slider"});
    e.moving.push_back({30, T + 10, 39 + b(372).width, T + 10 + b(372).height, 0, "level meter"});
  }
  if (expanded) {
    const int h = ProgramBitmap(539).height;
    const int free = ph - 6 * h - 4, gap = free / 7 - 1, used = (free / 7) * 5 + 6 * h - 5;
    int y = P + std::max(0, (ph - used) / 2);
    for (int i = 0; i < 6; ++i, y += gap + h) {
      // Art is selected; without a track only Art and Promo are enabled.
      const bool enabled = i < 2 || track;
      const Picture& tab = b(i == 0 ? 540 : enabled ? 539 : 542);
      c.Draw(tab, 258, y, maskOf(400, tab));
      e.texts.push_back({258, y, 258 + tab.width, y + tab.height, enabled ? face.tabText : face.tabDisabledText, "tab"});
    }
    // Art without a track: the face's picture centred in the panel screen.
    const int wp = panelImage ? b(381).width : transportImage ? b(380).width : b(476).width;
    int left = 16, right = wp - 92, sTop = P + 16, sBottom = P + ph - 16;
    if (face.sizeWord == "SMALL") left = 24, right = wp - 100, sTop = P + 24, sBottom = P + ph - 24;
    if (face.sizeWord == "LARGE") left = 4, right = wp - 80, sTop = P + 4, sBottom = P + ph - 6;
    const Picture& art = b(479);
    c.Draw(art, left + (right - left) / 2 - art.width / 2, sTop + (sBottom - sTop) / 2 - art.height / 2, nullptr, face.artKey);
  }
  // The status strip.
  const uint32_t buttonFace = Rgb(framework::GetSysColor(framework::COLOR_BTNFACE));
  const uint32_t shadow = Rgb(framework::GetSysColor(framework::COLOR_BTNSHADOW));
  const uint32_t light = Rgb(framework::GetSysColor(framework::COLOR_BTNHIGHLIGHT));
  const uint32_t text = Rgb(framework::GetSysColor(framework::COLOR_BTNTEXT));
  const int st = H - s, time = StatusTimeExtent().cx;
  const int xd = W - time - 4, xe = xd - time - 8;
  c.Fill(0, st, W, H, buttonFace);
  c.HLine(0, W - 1, st - 1, 0x000000);
  const Picture& icon = b(614);
  if (icon.width) c.Draw(icon, 1, st + 2, maskOf(616, icon));
  for (auto [l, r] : {std::pair{22, xe - 7}, std::pair{xe - 2, xd - 7}, std::pair{xd - 2, W - 3}}) {
    c.HLine(l, r, st + 2, shadow), c.VLine(l, st + 2, H - 2, shadow);
    c.HLine(l, r, H - 2, light), c.VLine(r, st + 3, H - 2, light);
  }
  // "Paused" blinks the status icon between its two images.
  if (paused) e.moving.push_back({1, st + 2, 17, st + 18, 0, "status icon"});
  e.texts.push_back({24, st + 3, xe - 8, H - 3, text, "status text"});
  e.texts.push_back({xe, st + 3, xd - 8, H - 3, text, "elapsed time"});
  e.texts.push_back({xd, st + 3, W - 3, H - 3, text, "duration"});
  return e;
}

// The whole screen as `import` captures it, in 32-bit RGB; null when that failed.
QImage CaptureScreen(const std::string& display, const std::string& folder) {
  const std::string shot = folder + "screen.png";
  const std::string command = "import -display " + display + " -window root png:" + shot;
  if (std::system(command.c_str()) != 0) return QImage();
  const QImage screen(QString::fromStdString(shot));
  return screen.isNull() ? QImage() : screen.convertToFormat(QImage::Format_RGB32);
}

// Compares the screen at (x, y) with the expected face: mismatches outside text areas, and text
// areas without their colour or with foreign pixels (other than the colour's smoothed mix with
// the face below).
int CompareWithScreen(const std::string& display, const std::string& folder, int x, int y, const Expected& expected,
                      std::string* report) {
  const QImage screen = CaptureScreen(display, folder);
  if (screen.isNull()) return -1;
  const Canvas& c = *expected.canvas;
  int bad = 0;
  auto inText = [&](int px, int py) -> const TextArea* {
    for (const TextArea& t : expected.texts)
      if (px >= t.left && px < t.right && py >= t.top && py < t.bottom) return &t;
    return nullptr;
  };
  for (int py = 0; py < c.Height(); ++py)
    for (int px = 0; px < c.Width(); ++px) {
      const uint32_t seen = screen.pixel(x + px, y + py) & 0xFFFFFF;
      const TextArea* t = inText(px, py);
      if (seen == c.At(px, py) || (t && testsupport::IsMixOf(seen, t->colour, c.At(px, py)))) continue;
      if (std::any_of(expected.moving.begin(), expected.moving.end(), [&](const TextArea& m) {
            return px >= m.left && px < m.right && py >= m.top && py < m.bottom;
          }))
        continue;
      if (bad++ < 8) {
        char line[160];
        std::snprintf(line, sizeof line, "pixel %d,%d is %06x, expected %06x%s\n", px, py, seen, c.At(px, py), t ? " (text area)" : "");
        *report += line;
      }
    }
  for (const TextArea& t : expected.texts) {
    bool found = false;
    for (int py = t.top; py < t.bottom && !found; ++py)
      for (int px = t.left; px < t.right && !found; ++px)
        found = testsupport::IsMostlyInk(screen.pixel(x + px, y + py) & 0xFFFFFF, t.colour, c.At(px, py));
    if (!found) {
      ++bad;
      *report += "no text pixel in the " + t.what + " area\n";
    }
  }
  return bad;
}



// Shows the face the program starts with and compares it with the expected one.
void ExpectFaceOnScreen(const Faceplate* faceplate, const FaceSpec& spec, bool expanded) {
  Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  PlayerOnDisplay player(display.Name(), faceplate, expanded);
  ASSERT_TRUE(player.Packed());
  const Expected expected = DrawExpectedFace(spec, expanded);
  int x = 0, y = 0;
  std::string seen;
  ASSERT_TRUE(player.WaitForPaint(expected.canvas->Width(), expected.canvas->Height(), &x, &y, &seen))
      << "the client area is the face's size " << expected.canvas->Width() << "x" << expected.canvas->Height() << "\n" << seen;
  std::string report;
  EXPECT_EQ(CompareWithScreen(display.Name(), player.Folder(), x, y, expected, &report), 0) << report;
}

class FaceScreenModes : public ::testing::TestWithParam<bool> {};

TEST_P(FaceScreenModes, AFaceplateOfTestImagesIsShownPixelForPixelWithoutATrack) {
  const Faceplate faceplate = facefixture::MakeFaceplate();
  ExpectFaceOnScreen(&faceplate, FaceplateSpec(faceplate), GetParam());
}

INSTANTIATE_TEST_SUITE_P(CollapsedAndExpanded, FaceScreenModes, ::testing::Values(false, true));

TEST(FaceScreen, TheBuiltInFaceIsShownFromTheProgramsOwnBitmaps) {
  FaceSpec spec;
  spec.bitmap = ProgramBitmap;
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "expanded" : "collapsed");
    ExpectFaceOnScreen(nullptr, spec, expanded);
  }
}

// Without transport and panel images a faceplate's colours fill those areas, also under the
// sliders; the size word places the panel's screen.
TEST(FaceScreen, AColouredFaceplateFillsTransportAndPanelForEachSizeWord) {
  for (const char* size : {"", "SMALL", "MEDIUM", "LARGE"}) {
    SCOPED_TRACE(std::string("size word ") + size);
    Faceplate faceplate = facefixture::MakeFaceplate();
    faceplate.bitmaps.erase(380), faceplate.bitmaps.erase(381);
    faceplate.layout = facefixture::Layout(std::string(*size ? "<size \"" + std::string(size) + "\">" : "") +
                                           "<color \"11,22,33\">");
    faceplate.layout.replace(faceplate.layout.find("</transport>"), 12, "<color \"44,55,66\"></transport>");
    FaceSpec spec = FaceplateSpec(faceplate);
    spec.transportColour = 0x2C3742, spec.panelColour = 0x0B1621, spec.sizeWord = size;
    ExpectFaceOnScreen(&faceplate, spec, true);
  }
}

}  // namespace


namespace {

// A WAV file of seconds of a quiet tone, written with Python's standard library.
// Clicks the left button at a point of the client area.
void Click(const std::string& display, int originX, int originY, int x, int y) {
  const std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(originX + x) + " " +
                              std::to_string(originY + y) + " click 1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup installs xdotool)";
}

// A 30-second track of a quiet tone in folder, made by trackgen; empty when that failed.
std::string ToneTrack(const testsupport::TempFolder& folder) {
  const std::string wav = folder.Path() + "tone.wav", track = folder.Path() + "tone.qv1";
  WriteToneWav(wav, 30);
  const std::string command = std::string(TRACKGEN_PATH) + " --text 5='Tone' --text 7='Test Artist' --song '" + wav + "' '" + track + "' > /dev/null";
  return std::system(command.c_str()) == 0 ? track : std::string();
}

// A player on a display of its own playing a 30-second tone track with the test faceplate, its
// face painted at (x, y) on the screen.
class FaceScreenPlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
    const std::string track = ToneTrack(media);
    ASSERT_FALSE(track.empty());
    player = std::make_unique<PlayerOnDisplay>(display.Name(), &faceplate, true, std::vector<std::string>{track});
    ASSERT_TRUE(player->Packed());
    ASSERT_TRUE(player->WaitForLine("status Playing"));
    ASSERT_TRUE(player->WaitForPaint(playing.canvas->Width(), playing.canvas->Height(), &x, &y, &seen)) << seen;
  }

  Display display;
  const Faceplate faceplate = facefixture::MakeFaceplate();
  const FaceSpec spec = FaceplateSpec(faceplate);
  const Expected playing = DrawExpectedFace(spec, true, Transport::kPlaying);
  testsupport::TempFolder media;
  std::unique_ptr<PlayerOnDisplay> player;
  int x = 0, y = 0;
  std::string seen;
};

TEST_F(FaceScreenPlaying, StopPlayAndPauseClickedOnTheFaceShowTheTransportsState) {
  const int T = ProgramBitmap(477).height + faceplate.bitmaps.at(476).height;
  struct Step {
    int buttonX;
    const char* status;
    Transport transport;
  } steps[] = {{93 + 14, "status Ready", Transport::kStopped},
               {155 + 14, "status Playing", Transport::kPlaying},
               {124 + 14, "status Paused", Transport::kPaused}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.status);
    Click(display.Name(), x, y, step.buttonX, T + 72 + 10);
    ASSERT_TRUE(player->WaitForLine(step.status));
    const Expected expected = DrawExpectedFace(spec, true, step.transport);
    ASSERT_TRUE(player->WaitForPaint(expected.canvas->Width(), expected.canvas->Height(), &x, &y, &seen)) << seen;
    std::string report;
    EXPECT_EQ(CompareWithScreen(display.Name(), player->Folder(), x, y, expected, &report), 0) << report;
  }
}

// The expanded panel of the test faceplate as the layout rules place it (default size word).
struct PanelPlaces {
  int tracksTabX, tracksTabY;  // the centre of the sixth tab, Tracks
  int screenLeft, screenTop, screenRight, screenBottom;
};

PanelPlaces PanelPlacesOf(const Faceplate& faceplate) {
  const int T = ProgramBitmap(477).height + faceplate.bitmaps.at(476).height;
  const int P = T + faceplate.bitmaps.at(380).height, ph = faceplate.bitmaps.at(381).height;
  const int tabHeight = faceplate.bitmaps.at(539).height;
  const int free = ph - 6 * tabHeight - 4, gap = free / 7 - 1, used = (free / 7) * 5 + 6 * tabHeight - 5;
  const int tracksTabTop = P + std::max(0, (ph - used) / 2) + 5 * (gap + tabHeight);
  return {258 + faceplate.bitmaps.at(539).width / 2, tracksTabTop + tabHeight / 2, 16, P + 16, faceplate.bitmaps.at(381).width - 92, P + ph - 16};
}

// "Make CD" on the tracks panel opens the Music Organizer, which the player has not made yet,
// on its Record Tracks page.
TEST_F(FaceScreenPlaying, MakeCdOnTheTracksPanelOpensTheOrganizerOnRecordTracks) {

  // The button lies at the bottom right of the panel's screen.
  const PanelPlaces places = PanelPlacesOf(faceplate);
  const Picture button = ProgramBitmap(437);
  ASSERT_GT(button.width, 0);
  const int buttonLeft = places.screenRight - button.width - 2, buttonTop = places.screenBottom - button.height;

  EXPECT_TRUE(faceshow::ToolLines(display.Name(), "xdotool", {"search", "--onlyvisible", "--name", "^Music Organizer$"}).empty());
  Click(display.Name(), x, y, places.tracksTabX, places.tracksTabY);
  Click(display.Name(), x, y, buttonLeft + button.width / 2, buttonTop + button.height / 2);
  ASSERT_FALSE(testsupport::SearchShownWindow(display.Name(), "^Music Organizer$").empty()) << "the organizer window opened";
  // One organizer only; a search that a vanishing window ended with BadWindow is asked again.
  std::vector<std::string> found;
  for (int search = 0; search < 5 && found.empty(); ++search)
    found = faceshow::ToolLines(display.Name(), "xdotool", {"search", "--onlyvisible", "--name", "^Music Organizer$"});
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(player->Winsend({"Music Organizer/12320", "TCM_GETCURSEL"}), "2") << "the Record Tracks page is the current one";
}

// Play > Shuffle Play shows in the Tracks panel's heading as it is chosen, and goes again when
// it is chosen once more; nothing else on the screen has to be redrawn first.
TEST_F(FaceScreenPlaying, ShufflePlayShowsInTheTracksHeadingAsItIsChosen) {
  const PanelPlaces places = PanelPlacesOf(faceplate);
  const int left = x + places.screenLeft, top = y + places.screenTop;
  const int width = places.screenRight - places.screenLeft, height = places.screenBottom - places.screenTop;
  auto panel = [&] { return CaptureScreen(display.Name(), player->Folder()).copy(left, top, width, height); };
  // The screen shows a change some time after its cause: each look is bounded, as is their number.
  auto awaitPanel = [&](const std::function<bool(const QImage&)>& shown) {
    for (int look = 0; look < 100; ++look)
      if (QImage now = panel(); !now.isNull() && shown(now)) return now;
    return QImage();
  };
  const QImage art = panel();
  ASSERT_FALSE(art.isNull());
  Click(display.Name(), x, y, places.tracksTabX, places.tracksTabY);
  const QImage plain = awaitPanel([&](const QImage& now) { return now != art; });
  ASSERT_FALSE(plain.isNull()) << "the Tracks panel is shown";
  const std::string chooseShuffle = "DISPLAY=" + display.Name() + " xdotool key alt+p Return";
  ASSERT_EQ(std::system(chooseShuffle.c_str()), 0) << chooseShuffle;
  EXPECT_FALSE(awaitPanel([&](const QImage& now) { return now != plain; }).isNull()) << "the heading says shuffled";
  ASSERT_EQ(std::system(chooseShuffle.c_str()), 0) << chooseShuffle;
  EXPECT_FALSE(awaitPanel([&](const QImage& now) { return now == plain; }).isNull()) << "the heading is plain again";
}

// The keys stay with the face after a click on the frame around it: Space stops the playing
// track after a click on the empty part of the menu bar, as it does before, because the frame
// hands the focus it is given to its view.
TEST_F(FaceScreenPlaying, SpaceStillStopsPlayingAfterAClickOnTheMenuBar) {
  // The menu bar lies right above the face; its right end holds no menu.
  Click(display.Name(), x, y, playing.canvas->Width() - 8, -6);
  const std::string key = "DISPLAY=" + display.Name() + " xdotool key space";
  // Stopped well before the 30-second track's own end, and played again by the next Space.
  ASSERT_EQ(std::system(key.c_str()), 0) << key;
  EXPECT_TRUE(player->WaitForLine("status Ready", 15000));
  ASSERT_EQ(std::system(key.c_str()), 0) << key;
  EXPECT_TRUE(player->WaitForLine("status Playing", 15000));
}

// Dropping the seek thumb past the right end of its track puts it back to the start; the track
// then stands stopped at its start, as the thumb shows, and says so, where it was left silent
// under a "Playing" display.
TEST_F(FaceScreenPlaying, TheSeekThumbDroppedAtTheRightEndLeavesTheTrackStoppedAtItsStart) {
  const int T = ProgramBitmap(477).height + faceplate.bitmaps.at(476).height;
  const int trackY = y + T + 52;
  const std::string drag = "DISPLAY=" + display.Name() + " xdotool mousemove " + std::to_string(x + 64) + " " + std::to_string(trackY) +
                           " mousedown 1 mousemove " + std::to_string(x + 120) + " " + std::to_string(trackY) + " mousemove " +
                           std::to_string(x + playing.canvas->Width() + 20) + " " + std::to_string(trackY) + " mouseup 1";
  ASSERT_EQ(std::system(drag.c_str()), 0) << drag;
  EXPECT_TRUE(player->WaitForLine("status Ready", 15000)) << "stopped well before the 30-second track's own end";
  const std::string key = "DISPLAY=" + display.Name() + " xdotool key space";
  ASSERT_EQ(std::system(key.c_str()), 0) << key;
  EXPECT_TRUE(player->WaitForLine("status Playing", 15000));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment);
  return RUN_ALL_TESTS();
}
