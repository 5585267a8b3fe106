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
#include <memory>

#include "face_fixture.h"
#include "framework/framework_test_environment.h"
#include "framework/gdi_objects.h"
#include "framework/sys_colors.h"
#include "platform/registry.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

using facefixture::Faceplate;
using facerender::Canvas;
using facerender::Picture;
using facerender::TextArea;

uint32_t Rgb(framework::COLORREF c) { return (framework::GetRValue(c) << 16) | (framework::GetGValue(c) << 8) | framework::GetBValue(c); }

// The program's own bitmap, as the framework loads it; empty when the program has none.
Picture ProgramBitmap(uint32_t id) {
  framework::CBitmap bitmap;
  Picture picture;
  if (!bitmap.LoadBitmap(id)) return picture;
  const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  picture.width = image.width(), picture.height = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) picture.rgb.push_back(image.pixel(x, y) & 0xFFFFFF);
  return picture;
}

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
};

// The face with no track, collapsed or expanded, as the layout rules place it.
Expected DrawExpectedFace(const Faceplate& f, bool expanded) {
  const auto& b = f.bitmaps;
  const Picture top = ProgramBitmap(477);
  const int T1 = top.height, T = T1 + b.at(476).height, P = T + b.at(380).height, ph = b.at(381).height;
  const int W = std::max({top.width, b.at(476).width, b.at(380).width});
  const int s = StatusTimeExtent().cy + 5;
  const int H = P + (expanded ? ph : 0) + s - 1;
  Expected e{std::make_unique<Canvas>(W, H, 0xFF00FF), {}};
  Canvas& c = *e.canvas;
  if (top.width) c.Draw(top, 0, 0);
  c.Draw(b.at(476), 0, T1);
  c.Draw(b.at(380), 0, T);
  if (expanded) c.Draw(b.at(381), 0, P);
  // Transport buttons without a track: stop shows pressed.
  c.Draw(b.at(412), 62, T + 72), c.Draw(b.at(137), 93, T + 72), c.Draw(b.at(386), 124, T + 72);
  c.Draw(b.at(134), 155, T + 72), c.Draw(b.at(414), 186, T + 72);
  // Link buttons, disabled without a track, their texts in the second colour.
  for (int y : {3, 35, 67}) {
    c.Draw(b.at(469), 259, T + y);
    e.texts.push_back({259, T + y, 309, T + y + 28, facefixture::kLinkDisabled, "link button"});
  }
  // Seek slider at value 0: track at (64, T + 48), the thumb at the track's start.
  const Picture& seekTrack = b.at(157);
  const Picture& seekThumb = b.at(384);
  c.Draw(seekTrack, 64, T + 48, &b.at(545));
  c.Draw(seekThumb, 65, T + 48 - (seekThumb.height - seekTrack.height) / 2, &b.at(390));
  // Volume slider at full volume: the thumb at the track's top.
  const Picture& volumeTrack = b.at(158);
  const Picture& volumeThumb = b.at(385);
  c.Draw(volumeTrack, 3, T + 2, &b.at(546));
  c.Draw(volumeThumb, 3 - (volumeThumb.width - volumeTrack.width) / 2, T + 3, &b.at(388));
  e.texts.push_back({54, T + 6, 206, T + 45, facefixture::kInfoText, "track information"});
  c.Draw(b.at(372), 30, T + 10), c.Draw(b.at(372), 39, T + 10);
  if (expanded) {
    const int h = ProgramBitmap(539).height;
    const int free = ph - 6 * h - 4, gap = free / 7 - 1, used = (free / 7) * 5 + 6 * h - 5;
    int y = P + std::max(0, (ph - used) / 2);
    for (int i = 0; i < 6; ++i, y += gap + h) {
      // Art is selected; without a track only Art and Promo are enabled.
      const int id = i == 0 ? 540 : i == 1 ? 539 : 542;
      c.Draw(b.at(id), 258, y, &b.at(400));
      e.texts.push_back({258, y, 308, y + 24, i < 2 ? facefixture::kTabText : facefixture::kTabDisabled, "tab"});
    }
    // Art without a track: the faceplate's picture centred in the panel screen, keyed.
    const int left = 16, right = b.at(381).width - 92, sTop = P + 16, sBottom = P + ph - 16;
    const Picture& art = b.at(479);
    c.Draw(art, left + (right - left) / 2 - art.width / 2, sTop + (sBottom - sTop) / 2 - art.height / 2, nullptr, &f.artKey);
  }
  // The status strip.
  const uint32_t face = Rgb(framework::GetSysColor(framework::COLOR_BTNFACE));
  const uint32_t shadow = Rgb(framework::GetSysColor(framework::COLOR_BTNSHADOW));
  const uint32_t light = Rgb(framework::GetSysColor(framework::COLOR_BTNHIGHLIGHT));
  const uint32_t text = Rgb(framework::GetSysColor(framework::COLOR_BTNTEXT));
  const int st = H - s, time = StatusTimeExtent().cx;
  const int xd = W - time - 4, xe = xd - time - 8;
  c.Fill(0, st, W, H, face);
  c.HLine(0, W - 1, st - 1, 0x000000);
  const Picture icon = ProgramBitmap(614), mask = ProgramBitmap(616);
  if (icon.width) c.Draw(icon, 1, st + 2, mask.width == icon.width ? &mask : nullptr);
  for (auto [l, r] : {std::pair{22, xe - 7}, std::pair{xe - 2, xd - 7}, std::pair{xd - 2, W - 3}}) {
    c.HLine(l, r, st + 2, shadow), c.VLine(l, st + 2, H - 2, shadow);
    c.HLine(l, r, H - 2, light), c.VLine(r, st + 3, H - 2, light);
  }
  e.texts.push_back({24, st + 3, xe - 8, H - 3, text, "status text"});
  e.texts.push_back({xe, st + 3, xd - 8, H - 3, text, "elapsed time"});
  e.texts.push_back({xd, st + 3, W - 3, H - 3, text, "duration"});
  return e;
}

class Display {
 public:
  Display() : m_server("Xvfb", {"-displayfd", "1", "-screen", "0", "800x700x24", "-nolisten", "tcp"}) {
    std::string number;
    if (m_server.Started() && m_server.ReadLine(number, 20000)) m_name = ":" + number;
  }
  const std::string& Name() const { return m_name; }

 private:
  testsupport::ChildProcess m_server;
  std::string m_name;
};

// The player on the display, in a sandbox whose faceplate folder holds the faceplate.
class PlayerOnDisplay {
 public:
  PlayerOnDisplay(const std::string& display, const Faceplate* faceplate, bool expanded) {
    const std::string root = m_registry.Folder();
    // The view mode the player starts in: 2 expanded, 1 collapsed.
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
    if (key) key->SetDword("viewMode", expanded ? 2 : 1), key->Flush();
    m_registry.Reload();
    std::filesystem::create_directories(root + "runtime");
    std::filesystem::create_directories(root + "FacePlates");
    std::filesystem::create_directories(root + "images");
    if (faceplate) m_packed = faceplate->Pack(root + "images/", root + "FacePlates/TavoroMusicPlayer.fpt", FPTPACK_PATH) == 0;
    std::ofstream(root + "answers") << "";
    std::vector<std::string> arguments;
    m_process = std::make_unique<testsupport::ChildProcess>(
        PLAYER_PATH, arguments,
        std::vector<std::string>{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + root + "runtime",
                                 "TAVORO_REGISTRY_DIR=" + root, "TAVORO_AUDIO=null", "TAVORO_TEST_ANSWERS=" + root + "answers",
                                 "TAVORO_PROGRAM_DIR=" + root});
  }
  bool Packed() const { return m_packed; }
  testsupport::ChildProcess& Process() { return *m_process; }
  std::string Folder() const { return m_registry.Folder(); }

  // Waits for a paint of the given client size; its place on the screen.
  bool WaitForPaint(int width, int height, int* x, int* y, std::string* seen) {
    std::string line;
    while (m_process->ReadLine(line, 30000)) {
      *seen += line + "\n";
      int w = 0, h = 0;
      if (std::sscanf(line.c_str(), "painted %d %d %d %d", x, y, &w, &h) == 4 && w == width && h == height) return true;
    }
    return false;
  }

 private:
  testsupport::RegistrySandbox m_registry;
  bool m_packed = true;
  std::unique_ptr<testsupport::ChildProcess> m_process;
};

// Compares the screen at (x, y) with the expected face: mismatches outside text areas, and text
// areas without their colour or with foreign pixels.
int CompareWithScreen(const std::string& display, const std::string& folder, int x, int y, const Expected& expected,
                      std::string* report) {
  const std::string shot = folder + "screen.png";
  const std::string command = "import -display " + display + " -window root png:" + shot;
  if (std::system(command.c_str()) != 0) return -1;
  QImage screen(QString::fromStdString(shot));
  if (screen.isNull()) return -1;
  screen = screen.convertToFormat(QImage::Format_RGB32);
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
      if (seen == c.At(px, py) || (t && seen == t->colour)) continue;
      if (bad++ < 8) {
        char line[160];
        std::snprintf(line, sizeof line, "pixel %d,%d is %06x, expected %06x%s\n", px, py, seen, c.At(px, py), t ? " (text area)" : "");
        *report += line;
      }
    }
  for (const TextArea& t : expected.texts) {
    bool found = false;
    for (int py = t.top; py < t.bottom && !found; ++py)
      for (int px = t.left; px < t.right && !found; ++px) found = (screen.pixel(x + px, y + py) & 0xFFFFFF) == t.colour;
    if (!found) {
      ++bad;
      *report += "no text pixel in the " + t.what + " area\n";
    }
  }
  return bad;
}

class FaceScreen : public ::testing::TestWithParam<bool> {};

TEST_P(FaceScreen, AFaceplateOfTestImagesIsShownPixelForPixelWithoutATrack) {
  const bool expanded = GetParam();
  Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  const Faceplate faceplate = facefixture::MakeFaceplate();
  PlayerOnDisplay player(display.Name(), &faceplate, expanded);
  ASSERT_TRUE(player.Packed());
  const Expected expected = DrawExpectedFace(faceplate, expanded);
  int x = 0, y = 0;
  std::string seen;
  ASSERT_TRUE(player.WaitForPaint(expected.canvas->Width(), expected.canvas->Height(), &x, &y, &seen))
      << "the client area is the face's size " << expected.canvas->Width() << "x" << expected.canvas->Height() << "\n" << seen;
  std::string report;
  EXPECT_EQ(CompareWithScreen(display.Name(), player.Folder(), x, y, expected, &report), 0) << report;
}

INSTANTIATE_TEST_SUITE_P(CollapsedAndExpanded, FaceScreen, ::testing::Values(false, true));

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment);
  return RUN_ALL_TESTS();
}
