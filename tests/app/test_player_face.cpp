// The player window's face in the test's own process: presses on the face's elements and
// regions, addresses that may be opened, the tabs' hover, the panels' contents and the track
// list's scrolling. Opened addresses reach a stand-in xdg-open on PATH that writes them down.
#include <QImage>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "faceplate/faceplate_manager.h"
#include "engine/media_node.h"
#include "app/main_frame.h"
#include "app/player_view.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "framework/dc.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "media/song_list.h"
#include "platform/window_messages.h"
#include "resources/resource.h"
#include "support/environment_override.h"
#include "support/app_resource_module_scope.h"
#include "support/test_data_dir.h"
#include "tests/app/player_fixture.h"
#include "tests/app/song_lists.h"

namespace {

namespace fs = std::filesystem;
constexpr platform::WPARAM kViewArtCommand = 32792;

class PlayerFaceTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    // A stand-in for xdg-open that writes down what it was asked to open.
    fs::create_directories(File("bin"));
    std::ofstream(File("bin/xdg-open")) << "#!/bin/sh\necho \"$1\" >> '" << File("opened") << "'\n";
    fs::permissions(File("bin/xdg-open"), fs::perms::owner_all);
    m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (File("bin") + ":" + m_path).c_str(), 1);
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return File(""); });
    app::SetFaceplateManager(m_manager.get());
    Engine().ResetFace();
  }
  void TearDown() override {
    setenv("PATH", m_path.c_str(), 1);
    app::SetFaceplateManager(nullptr);
    m_manager.reset();
    apptest::InProcessPlayer::TearDown();
  }
  std::string Opened() {
    std::ifstream in(File("opened"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(File("opened"));
    return text;
  }
  app::PlayerFace& Face() { return *Engine().GetFace(); }
  framework::CView* View() { return dynamic_cast<framework::CFrameWnd*>(m_app->m_pMainWnd)->GetActiveView(); }
  void Press(int x, int y) {
    Engine().OnLButtonDown(x, y);
    Engine().OnLButtonUp(x, y);
  }
  void PressCentre(const framework::CRect& rect) { Press((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }
  // The expanded view's Tracks panel, showing a playing list of entries copies of one track.
  void ShowTracksPanelOf(size_t entries) {
    Engine().SetMode(app::ViewMode::kExpanded);
    auto list = std::make_unique<media::CSongList>();
    apptest::FillLocalList(*list, std::vector<std::string>(entries, std::string(tavoro_test_data_dir()) + "/wav/sine_s16_mono_11025.wav"));
    Engine().PlayTrackList(std::move(list));
    Engine().SelectPanel(5);
  }
  // A faceplate of only a layout text, selected and built.
  void UseFaceplateLayout(const std::string& layout) {
    std::ofstream(File("layout.txt")) << layout;
    const std::string command = tavoro_sibling_program("fptpack") + " -o '" + File("Layout.fpt") + "' '" + File("layout.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(m_manager->SelectFaceplate("Layout"));
    Engine().ResetFace();
  }
  // A track made by trackgen with the text items given ("KEY=VALUE" each).
  std::string MakeTrack(const std::vector<std::string>& items) {
    const std::string wav = std::string(tavoro_test_data_dir()) + "/wav/sine_s16_stereo_44100.wav", track = File("track.qv1");
    std::string command = tavoro_sibling_program("trackgen");
    for (const std::string& item : items) command += " --text '" + item + "'";
    command += " --song '" + wav + "' '" + track + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return track;
  }

  std::string m_path;
  std::unique_ptr<app::CFaceplateManager> m_manager;
};

TEST_F(PlayerFaceTest, TheBrandingStripOpensOnlyWebAddresses) {
  struct Case {
    const char* address;
    bool opened;
  } cases[] = {{"http://brand.example/", true},
               {"https://brand.example/x", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"/usr/bin/xterm", false}};
  for (const Case& c : cases) {
    UseFaceplateLayout(std::string("<faceplate><branding>") + c.address + "</branding></faceplate>");
    const app::FaceGeometry& g = Face().geometry;
    ASSERT_LT(g.topHeight, g.transportTop);
    Press(100, (g.topHeight + g.transportTop) / 2);
    EXPECT_EQ(Opened(), c.opened ? std::string(c.address) + "\n" : "") << c.address;
  }
}

TEST_F(PlayerFaceTest, LinkButtonsOpenTheTracksWebAddressesAndADisabledOneFallsThrough) {
  struct Case {
    std::vector<std::string> items;
    std::string opened;
  } cases[] = {{{"53=http://shop.example/cd"}, "http://shop.example/cd\n"},
               {{"53=file:///etc/passwd"}, ""},
               {{"53=javascript:alert(1)"}, ""},
               {{"5=No Links"}, ""}};
  for (const Case& c : cases) {
    ASSERT_EQ(Engine().OpenFile(MakeTrack(c.items), 1), 0);
    const int panel = Engine().GetPanel();
    const bool enabled = c.items[0].rfind("53=", 0) == 0;
    EXPECT_EQ(Face().buyCd->GetState(), enabled ? app::kStateNormal : app::kStateDisabled);
    PressCentre(Face().buyCd->GetRect());
    EXPECT_EQ(Opened(), c.opened) << c.items[0];
    EXPECT_EQ(Face().buyCd->GetState(), enabled ? app::kStateNormal : app::kStateDisabled) << "back to normal after the action";
    EXPECT_EQ(Engine().GetPanel(), panel);
  }
}

// No program of the desktop opens the address (xdg-open finds none): the user is told, as the
// desktop's own error box told it.
TEST_F(PlayerFaceTest, ALinkThatNoProgramOpensIsToldNamingTheAddress) {
  std::ofstream(File("bin/xdg-open")) << "#!/bin/sh\necho \"$1\" >> '" << File("opened") << "'\nexit 3\n";
  const std::string address = "http://shop.example/cd?\xCF\x89\xCE\xB4\xCE\xAE";
  ASSERT_EQ(Engine().OpenFile(MakeTrack({"53=" + address}), 1), 0);
  WriteAnswers("box:" + std::to_string(IDS_SHELL_OPEN_FAILED) + " 1\n");
  testing::internal::CaptureStderr();
  PressCentre(Face().buyCd->GetRect());
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Opened(), address + "\n");
  EXPECT_NE(told.find("answer box:" + std::to_string(IDS_SHELL_OPEN_FAILED)), std::string::npos) << told;
}

// Without a desktop, xdg-open may take longer than the player waits to find that no program
// opens the address: the player has gone on, and the user is told when it has found that.
TEST_F(PlayerFaceTest, ALinkWhoseOpenerFailsAfterTheWaitIsToldLater) {
  const std::string release = File("release");
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  std::ofstream(File("bin/xdg-open")) << "#!/bin/sh\necho \"$1\" >> '" << File("opened") << "'\nread line < '" << release
                                      << "'\nexit 3\n";
  const std::string address = "http://shop.example/cd?\xCF\x89\xCE\xB4\xCE\xAE";
  ASSERT_EQ(Engine().OpenFile(MakeTrack({"53=" + address}), 1), 0);
  WriteAnswers("box:" + std::to_string(IDS_SHELL_OPEN_FAILED) + " 1\n");
  // What the boxes report on standard error, read as it comes.
  int told[2];
  ASSERT_EQ(pipe2(told, O_NONBLOCK | O_CLOEXEC), 0);
  const int savedError = dup(STDERR_FILENO);
  dup2(told[1], STDERR_FILENO);
  std::string reported;
  const auto readTold = [&] {
    char bytes[512];
    for (ssize_t n; (n = read(told[0], bytes, sizeof bytes)) > 0;) reported.append(bytes, static_cast<size_t>(n));
    return reported;
  };
  const std::string key = "answer box:" + std::to_string(IDS_SHELL_OPEN_FAILED);
  PressCentre(Face().buyCd->GetRect());
  const bool toldAtOnce = readTold().find(key) != std::string::npos;
  std::ofstream(release) << "go\n";
  const bool toldLater = PumpUntil([&] { return readTold().find(key) != std::string::npos; }, 20000);
  dup2(savedError, STDERR_FILENO);
  close(savedError);
  close(told[0]);
  close(told[1]);
  EXPECT_FALSE(toldAtOnce) << "the opener was still at work when the click ended";
  EXPECT_TRUE(toldLater) << reported;
  EXPECT_EQ(Opened(), address + "\n");
}

TEST_F(PlayerFaceTest, TheTopImageOpensTheHomePage) {
  const app::FaceGeometry& g = Face().geometry;
  ASSERT_GT(g.topHeight, 0);
  Press(200, g.topHeight / 2);
  EXPECT_EQ(Opened().rfind("http", 0), 0u);
}

// The maker's addresses are texts of the string table, read each time one is opened, with
// TAVORO_WEB_BASE (a test's own server) in place of their scheme and host.
TEST_F(PlayerFaceTest, TheMakersPagesComeFromTheStringTableWithTheTestBaseInPlaceOfTheHost) {
  const struct {
    platform::UINT command;
    std::string page;
  } pages[] = {{ID_HOME_PAGE, "/"}, {ID_FAQ, "/products/musicplayer/MPCDfaqindex.html"}, {ID_ONLINE_SUPPORT, "/gethelp"},
               {ID_TAVORO_TRACKS, "/vqtracks"}};
  const app::FaceGeometry& g = Face().geometry;
  auto expectPages = [&](const std::string& site) {
    for (const auto& p : pages) {
      SCOPED_TRACE(p.page);
      m_app->m_pMainWnd->SendMessage(platform::WM_COMMAND, p.command, 0);
      EXPECT_EQ(Opened(), site + p.page + "\n");
    }
    // The top image opens the home page too.
    Press(200, g.topHeight / 2);
    EXPECT_EQ(Opened(), site + "/\n");
  };
  {
    SCOPED_TRACE("the program's own hosts");
    expectPages("https://www.tavoroaudio.example");
  }
  {
    SCOPED_TRACE("a test's server");
    testsupport::EnvironmentOverride base("TAVORO_WEB_BASE", "http://127.0.0.1:4711/");
    expectPages("http://127.0.0.1:4711");
  }
  {
    SCOPED_TRACE("another string table");
    testsupport::AppResourceModuleScope home(testsupport::AppModuleWithString(IDS_HOME_PAGE_ADDRESS, "http://maker.example/"));
    testsupport::AppResourceModuleScope site(testsupport::AppModuleWithString(IDS_MAKER_SITE, "http://maker.example"));
    expectPages("http://maker.example");
  }
  {
    SCOPED_TRACE("a string table without them: nothing is opened, not even a page's path alone");
    testsupport::AppResourceModuleScope home(testsupport::AppModuleWithString(IDS_HOME_PAGE_ADDRESS, ""));
    testsupport::AppResourceModuleScope site(testsupport::AppModuleWithString(IDS_MAKER_SITE, ""));
    for (const auto& p : pages) m_app->m_pMainWnd->SendMessage(platform::WM_COMMAND, p.command, 0);
    Press(200, g.topHeight / 2);
    EXPECT_EQ(Opened(), "");
  }
}

TEST_F(PlayerFaceTest, WithoutATrackOnlyArtAndPromoReactAndTheyExpandTheView) {
  Engine().SetMode(app::ViewMode::kExpanded);
  for (int i = 2; i < 6; ++i) {
    PressCentre(Face().tabs[i]->GetRect());
    EXPECT_EQ(Engine().GetPanel(), 0) << "tab " << i << " is disabled";
  }
  PressCentre(Face().tabs[1]->GetRect());
  EXPECT_EQ(Engine().GetPanel(), 1);
  EXPECT_EQ(Face().tabs[1]->GetState(), app::kStatePressed);
  // From the collapsed view a panel command selects and expands.
  auto* frame = dynamic_cast<framework::CFrameWnd*>(m_app->m_pMainWnd);
  frame->ShowWindow(framework::SW_SHOWNORMAL);
  Engine().SetMode(app::ViewMode::kCompact);
  View()->SendMessage(platform::WM_COMMAND, kViewArtCommand, 0);
  EXPECT_TRUE(PumpUntil([&] { return Engine().GetMode() == app::ViewMode::kExpanded; }));
  EXPECT_EQ(Engine().GetPanel(), 0);
  int width = 0, height = 0;
  Engine().GetFaceSize(&width, &height);
  framework::CRect client;
  View()->GetClientRect(client);
  EXPECT_EQ(client.Height(), height);
}

TEST_F(PlayerFaceTest, ATabHoveredAndLeftRestoresItsPixelsExactly) {
  Engine().SetMode(app::ViewMode::kExpanded);
  View()->UpdateWindow();
  PumpUntil([] { return true; });
  app::CFaceplateOverlayText& tab = *Face().tabs[1];
  ASSERT_EQ(tab.GetState(), app::kStateNormal);
  const framework::CRect r = tab.GetRect();
  const QImage before = View()->Surface().copy();
  Engine().OnMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(tab.GetState(), app::kStateHighlight);
  EXPECT_NE(View()->Surface(), before) << "the highlight shows";
  Engine().OnMouseMove(r.right + 40, r.bottom + 40);
  EXPECT_EQ(tab.GetState(), app::kStateNormal);
  EXPECT_EQ(View()->Surface(), before);
}

TEST_F(PlayerFaceTest, CreditsWithOnlyTitleAndArtistShowTitleHalfLineAndArtist) {
  ASSERT_EQ(Engine().OpenFile(MakeTrack({"5=Song Title", "7=Ann"}), 1), 0);
  Engine().SetMode(app::ViewMode::kExpanded);
  Engine().SelectPanel(4);
  View()->UpdateWindow();
  const app::PlayerFace& face = Face();
  const framework::CRect S = face.geometry.screen;
  const int cell = face.fonts.panelText.CellHeight();
  ASSERT_GT(cell, 0);
  // Rows of text colour: the title's, none in the half line, the artist's line.
  const QImage& surface = View()->Surface();
  const QRgb text = qRgb(0, 0, 0);
  auto rowHasText = [&](int y) {
    for (int x = S.left; x < S.right; ++x)
      if (surface.pixel(x, y) == text) return true;
    return false;
  };
  auto anyRow = [&](int from, int to) {
    for (int y = from; y < to; ++y)
      if (rowHasText(y)) return true;
    return false;
  };
  EXPECT_TRUE(anyRow(S.top, S.top + cell));
  EXPECT_FALSE(anyRow(S.top + cell + 1, S.top + cell + cell / 2)) << "the half line stays empty";
  EXPECT_TRUE(anyRow(S.top + cell + cell / 2, S.top + 2 * cell + cell / 2));
  EXPECT_FALSE(anyRow(S.top + 2 * cell + cell / 2 + 1, S.bottom)) << "nothing after the artist";
}

TEST_F(PlayerFaceTest, ClosingTheTrackClearsThePanelThatShowedIt) {
  // The Tracks page of a playing list, then File > Close: the panel shows what it shows with no
  // track at all, not the list whose tab just went dark.
  Engine().SetMode(app::ViewMode::kExpanded);
  View()->UpdateWindow();
  const framework::CRect S = Face().geometry.screen;
  const QRect screen(S.left, S.top, S.Width(), S.Height());
  const QImage empty = View()->Surface().copy(screen);
  const std::string wav = std::string(tavoro_test_data_dir()) + "/wav/sine_s16_mono_11025.wav";
  auto list = std::make_unique<media::CSongList>();
  apptest::FillLocalList(*list, {wav, wav, wav});
  Engine().PlayTrackList(std::move(list));
  Engine().SelectPanel(5);
  View()->UpdateWindow();
  ASSERT_NE(View()->Surface().copy(screen), empty) << "the list shows";
  Engine().CloseMedia();
  View()->UpdateWindow();
  EXPECT_EQ(Engine().GetPanel(), 0);
  EXPECT_EQ(Face().tabs[5]->GetState(), app::kStateDisabled);
  EXPECT_EQ(View()->Surface().copy(screen), empty);
}

// The rows take presses only where an entry is drawn: the strip under the last whole row plays
// no entry, though the list goes on past it.
TEST_F(PlayerFaceTest, APressUnderTheLastWholeRowPlaysNoEntry) {
  ShowTracksPanelOf(30);
  Engine().UpdatePanel();
  const framework::CRect rows = Face().geometry.rows;
  const int height = Face().rowHeight, visible = Face().visibleRows;
  ASSERT_GT(visible, 1);
  ASSERT_GT(rows.Height(), visible * height) << "this face leaves a strip under its last whole row";
  const int x = (rows.left + rows.right) / 2, strip = rows.top + visible * height;
  ASSERT_EQ(Engine().GetCurrentIndex(), 0);
  Press(x, strip);
  EXPECT_EQ(Engine().GetCurrentIndex(), 0) << "the strip played an entry that is not shown";
  Press(x, strip - 1);
  EXPECT_EQ(Engine().GetCurrentIndex(), visible - 1) << "the last whole row plays its own entry";
}

// A transport button with nothing to do lights nothing: Pause with nothing open, Play while a
// recording holds the sound. The face goes on showing a stopped player.
TEST_F(PlayerFaceTest, ATransportPressThatDoesNothingLeavesTheButtonsAsTheyWere) {
  const std::string wav = std::string(tavoro_test_data_dir()) + "/wav/sine_s16_mono_11025.wav";
  for (const bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "Play while recording" : "Pause with nothing open");
    if (recording) {
      ASSERT_EQ(Engine().OpenFile(wav, 1), 0);
      Engine().SetPlaybackEnabled(0);
    }
    ASSERT_FALSE(Engine().IsPlaying());
    PressCentre((recording ? Face().play : Face().pause)->GetRect());
    EXPECT_FALSE(Engine().IsPlaying());
    EXPECT_EQ(Face().pause->GetState(), app::kStateNormal);
    EXPECT_EQ(Face().play->GetState(), app::kStateNormal);
    EXPECT_EQ(Face().stop->GetState(), app::kStatePressed);
  }
  Engine().SetPlaybackEnabled(1);
}

// A click on the scroll slider's track, with no move between press and release, scrolls the list
// as a drag to that place does.
TEST_F(PlayerFaceTest, AClickOnTheScrollTrackScrollsAsADragThere) {
  ShowTracksPanelOf(20);
  const framework::CRect S = Face().geometry.screen;
  const QRect screen(S.left, S.top, S.Width(), S.Height());
  auto scrolledDown = [&] {
    Engine().PlayEntry(11);
    Engine().UpdatePanel();
    View()->UpdateWindow();
    return View()->Surface().copy(screen);
  };
  const QImage down = scrolledDown();
  app::CFaceplateSlider& slider = *Face().scroll;
  ASSERT_TRUE(slider.IsVisible());
  const framework::CRect thumb = slider.GetThumbRect();
  const int x = (thumb.left + thumb.right) / 2, top = slider.GetTrackStart();
  ASSERT_GT((thumb.top + thumb.bottom) / 2, top + 2) << "the thumb stands below the track's top";
  // The reference: the thumb dragged to the track's top shows the list's first rows.
  ASSERT_EQ(Engine().OnLButtonDown(x, (thumb.top + thumb.bottom) / 2), 1);
  Engine().OnMouseMove(x, top);
  Engine().OnLButtonUp(x, top);
  View()->UpdateWindow();
  const QImage dragged = View()->Surface().copy(screen);
  ASSERT_NE(dragged, down);
  ASSERT_EQ(scrolledDown(), down);
  Press(x, top);
  View()->UpdateWindow();
  EXPECT_EQ(View()->Surface().copy(screen), dragged);
  EXPECT_EQ(slider.GetValue(), slider.GetMaximum());
}

TEST_F(PlayerFaceTest, TheTrackListScrollsToKeepTheCurrentRowVisible) {
  // Three entries fit: no scroll slider.
  ShowTracksPanelOf(3);
  EXPECT_FALSE(Face().scroll->IsVisible());
  // Twenty entries: choosing the 12th makes it the last visible row.
  ShowTracksPanelOf(20);
  const int visible = Face().visibleRows;
  ASSERT_GT(visible, 3);
  ASSERT_LT(visible, 12);
  EXPECT_TRUE(Face().scroll->IsVisible());
  Engine().PlayEntry(11);
  Engine().UpdatePanel();
  EXPECT_EQ(Face().scrollRange, 20 - visible);
  EXPECT_EQ(Face().scroll->GetValue(), Face().scrollRange - (11 - visible + 1)) << "the first visible row is 12 - visible";
  // A step to the next entry changes the panel's pixels only in the two rows whose mark moved.
  Engine().PlayEntry(9);
  Engine().UpdatePanel();
  View()->UpdateWindow();
  const QImage before = View()->Surface().copy();
  Engine().NextTrack();
  View()->UpdateWindow();
  const QImage& after = View()->Surface();
  const framework::CRect rows = Face().geometry.rows;
  const int first = 11 - visible + 1, height = Face().rowHeight;
  int changed = 0, outside = 0;
  for (int y = Face().geometry.screen.top; y < Face().geometry.screen.bottom; ++y)
    for (int x = Face().geometry.screen.left; x < Face().geometry.screen.right; ++x) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      ++changed;
      const int row = y >= rows.top ? (y - rows.top) / height + first : -1;
      if (row != 9 && row != 10 && outside++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << " of row " << row << " changed";
    }
  EXPECT_GT(changed, 0) << "the current mark moved";
}

}  // namespace

namespace {

TEST_F(PlayerFaceTest, AQuietClockTickDrawsNothing) {
  ASSERT_EQ(Engine().OpenFile(MakeTrack({"5=Quiet"}), 1), 0);
  Engine().Stop();
  Engine().OnTimer();
  const uint64_t before = framework::CClientDC::DrawCount();
  const QImage image = View()->Surface().copy();
  for (int i = 0; i < 20; ++i) Engine().OnTimer();
  EXPECT_EQ(framework::CClientDC::DrawCount(), before) << "a stopped track's ticks draw nothing";
  EXPECT_EQ(View()->Surface(), image);
}

}  // namespace

namespace {

// The view's clock stops once a tick leaves nothing that a later one could change, and the
// transport starts it again; a window whose clock runs has its timer set.
TEST_F(PlayerFaceTest, TheClockSleepsWhileNothingCanChangeAndWakesWithTheTransport) {
  const platform::HWND view = View()->m_hWnd;
  auto tick = [&] { View()->SendMessage(platform::WM_TIMER, app::CTavoroMusicPlayerView::kClockTimer, 0); };
  // Whether the clock's timer was set; it is set again as it was.
  auto clockRuns = [&] {
    const bool set = platform::KillTimer(view, app::CTavoroMusicPlayerView::kClockTimer);
    if (set) platform::SetTimer(view, app::CTavoroMusicPlayerView::kClockTimer, app::CPlayerEngine::kClockMs);
    return set;
  };
  ASSERT_EQ(Engine().OpenFile(MakeTrack({"5=Sleepy"}), 1), 0);
  Engine().Stop();
  tick();
  tick();
  EXPECT_TRUE(Engine().ClockCanSleep());
  EXPECT_FALSE(clockRuns()) << "a stopped track's clock went on ticking";
  ASSERT_EQ(Engine().Play(), 0);
  EXPECT_TRUE(clockRuns()) << "playing did not start the clock";
  EXPECT_FALSE(Engine().ClockCanSleep()) << "a playing track's time moves";
  Engine().Stop();
  tick();
  tick();
  EXPECT_FALSE(clockRuns());
  // Busy statuses blink the indicator: the clock runs until the status settles.
  Engine().SetStatusText("Connecting", engine::StatusKind::kBusy);
  EXPECT_TRUE(clockRuns());
  tick();
  EXPECT_TRUE(clockRuns()) << "a blinking indicator needs the clock";
  Engine().SetStatusText("Ready", engine::StatusKind::kSettled);
  tick();
  tick();
  EXPECT_FALSE(clockRuns());
}

}  // namespace

namespace {

// A silent WAV of 8-bit mono samples at 1000 Hz, seconds long.
void WriteSilentWav(const std::string& path, uint32_t seconds) {
  const uint32_t bytes = seconds * 1000;
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::ofstream out(path, std::ios::binary);
  out << "RIFF" << le32(36 + bytes) << "WAVEfmt " << le32(16);
  out << std::string{1, 0, 1, 0} << le32(1000) << le32(1000) << std::string{1, 0, 8, 0};
  out << "data" << le32(bytes) << std::string(bytes, '\x80');
}

// How many pixels of two images of one size differ.
int DifferingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

// Times of 100 minutes and more are wider than their fields: each is cut at its own box, and
// nothing of it covers the boxes' edges, the other box or the face beside them, nor stays behind.
TEST_F(PlayerFaceTest, TimesOfAHundredMinutesStayInsideTheirOwnBoxes) {
  constexpr int kSeconds = 101 * 60 + 5;
  const app::FaceGeometry& g = Face().geometry;
  int width = 0, height = 0;
  Engine().GetFaceSize(&width, &height);
  const int top = height - g.stripHeight;
  // The insides of the elapsed time's and the duration's sunken boxes.
  const QRect elapsed(QPoint(g.elapsedX - 1, top + 3), QPoint(g.durationX - 8, height - 3));
  const QRect duration(QPoint(g.durationX - 1, top + 3), QPoint(width - 4, height - 3));
  const QRect times(QPoint(g.elapsedX - 2, top), QPoint(width - 1, height - 1));
  // The two boxes and the strip beside them, their insides blanked: what no time may change.
  auto aroundTimes = [&] {
    QImage image = View()->Surface().copy(times);
    for (const QRect& inside : {elapsed, duration})
      for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) image.setPixel(x - times.left(), y - times.top(), 0);
    return image;
  };
  auto inside = [&](const QRect& box) { return View()->Surface().copy(box); };
  Engine().RedrawStatusStrip();
  const QImage frame = aroundTimes();  // no track: both times fit

  WriteSilentWav(File("long.wav"), kSeconds);
  ASSERT_EQ(Engine().OpenFile(File("long.wav"), 1), 0);
  Engine().Stop();
  ASSERT_EQ(Engine().GetMedia()->GetDuration() / 1000, kSeconds);
  Engine().RedrawStatusStrip();
  EXPECT_EQ(DifferingPixels(aroundTimes(), frame), 0) << "the duration ran over its box";
  const QImage longDuration = inside(duration), noTimeYet = inside(elapsed);

  Engine().DrawTimeNow(kSeconds);  // the seek thumb dragged to the end
  EXPECT_EQ(DifferingPixels(aroundTimes(), frame), 0) << "the elapsed time ran over its box";
  EXPECT_EQ(DifferingPixels(inside(duration), longDuration), 0) << "the elapsed time wrote into the duration";
  EXPECT_GT(DifferingPixels(inside(elapsed), noTimeYet), 0) << "the elapsed time shows";

  Engine().DrawTimeNow(0);  // and let go
  EXPECT_EQ(DifferingPixels(inside(elapsed), noTimeYet), 0);
  EXPECT_EQ(DifferingPixels(inside(duration), longDuration), 0) << "digits of the longer time stayed behind";
  EXPECT_EQ(DifferingPixels(aroundTimes(), frame), 0);
}

}  // namespace
