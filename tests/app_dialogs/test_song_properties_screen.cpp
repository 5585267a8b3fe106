// The Sealtone page on a real display (Xvfb), captured by ImageMagick's import: certificate
// items drawn as blue underlined links, headings and data names as plain text, the focused
// selection in the highlight colours, and the logo of each kind of audio (or the invalid-mark
// picture) pixel for pixel against the bitmap files, read by Qt, through their masks. The
// tracks are signed by DSA keys that openssl made, under trackgen's certificates.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/smoothed_ink.h"
#include "framework/sys_colors.h"
#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

using framework::COLORREF;
using framework::CRect;

struct ShownTreeItem {
  long data = 0;
  CRect label;
};

struct ShownSealtonePage {
  std::vector<ShownTreeItem> items;
  unsigned logoId = 0;
  CRect logo;
  int markX = 0, markY = 0;
  std::vector<std::string> rows;  // "DEPTH DATA TEXT" of every item of the expanded tree
  int pressX = 0, pressY = 0;
  int siteX = 0, siteY = 0;
  bool ready = false;
  std::string lines;
};

class SealtonePageScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new testsupport::TempFolder();
    const std::string folder = s_folder->Path();
    // One set of DSA parameters serves every key: 1024 bits with a 160-bit q, as marks are signed.
    const std::string params = folder + "dsa_params.pem";
    s_keysMade = Run("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -pkeyopt dsa_paramgen_q_bits:160 -out '" +
                     params + "' 2>/dev/null");
    std::vector<std::string> names{"foreign_root"};
    for (int k = 1; k <= 10; ++k) names.push_back("k" + std::to_string(k));
    for (const std::string& name : names)
      s_keysMade = s_keysMade && Run("openssl gendsa -out '" + folder + name + ".pem' '" + params + "' 2>/dev/null");
    // The page opens addresses through xdg-open: a stand-in writes them down.
    std::filesystem::create_directories(folder + "bin");
    std::ofstream(folder + "bin/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << folder << "opened'\n";
    std::filesystem::permissions(folder + "bin/xdg-open", std::filesystem::perms::owner_all);
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
  static std::string KeyPath(const std::string& name) { return s_folder->Path() + name + ".pem"; }
  static std::string TestRootKey() { return std::string(TAVORO_TEST_DATA) + "/../../tools/keys/test_sealtone_root_key.pem"; }
  // A chain of three certificates under the project's Sealtone test root.
  static std::string ChainOfThree() { return ChainOf(3); }
  static std::string ChainOf(int count) {
    std::string keys = TestRootKey();
    for (int k = 1; k <= count; ++k) keys += "," + KeyPath("k" + std::to_string(k));
    return keys;
  }

  // An AAC track with a mark of the given text items on its audio, signed by a chain of three.
  static std::string MarkedTrack(const std::string& name, const std::string& texts) {
    return Track(name, "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --mark-keys " + ChainOfThree() +
                           " --mark 'audio=0;" + texts + "'");
  }
  // A track (or marked MP3 file) from trackgen's options; empty on failure.
  static std::string Track(const std::string& name, const std::string& options) {
    const std::string path = s_folder->Path() + name;
    const std::string command = std::string(TRACKGEN_PATH) + " " + options + " '" + path + "'";
    return Run(command) ? path : std::string();
  }

  // The page over track on display, as the test program reports it once it reached the screen.
  // The program stays on the display while shown lives.
  static ShownSealtonePage Show(const screentest::VirtualDisplay& display, std::unique_ptr<testsupport::ChildProcess>& shown,
                                const std::string& track, const std::string& mode = "top") {
    return Show(display, shown, std::vector<std::string>{track, mode});
  }
  static ShownSealtonePage Show(const screentest::VirtualDisplay& display, std::unique_ptr<testsupport::ChildProcess>& shown,
                                const std::vector<std::string>& arguments) {
    ShownSealtonePage page;
    shown = std::make_unique<testsupport::ChildProcess>(
        SONG_PROPERTIES_WINDOW_PATH, arguments,
        std::vector<std::string>{"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + s_folder->Path(),
                                 "TAVORO_PROGRAM_DIR=" + s_folder->Path(),
                                 "PATH=" + s_folder->Path() + "bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "")});
    for (std::string line; shown->ReadLine(line, 30000);) {
      page.lines += line + "\n";
      ShownTreeItem item;
      CRect& r = item.label;
      if (std::sscanf(line.c_str(), "item %ld %d %d %d %d", &item.data, &r.left, &r.top, &r.right, &r.bottom) == 5)
        page.items.push_back(item);
      CRect& logo = page.logo;
      std::sscanf(line.c_str(), "logo %u %d %d %d %d", &page.logoId, &logo.left, &logo.top, &logo.right, &logo.bottom);
      std::sscanf(line.c_str(), "mark %d %d", &page.markX, &page.markY);
      std::sscanf(line.c_str(), "press %d %d", &page.pressX, &page.pressY);
      std::sscanf(line.c_str(), "site %d %d", &page.siteX, &page.siteY);
      if (line.rfind("row ", 0) == 0) page.rows.push_back(line.substr(4));
      if (line == "ready") {
        page.ready = true;
        break;
      }
    }
    return page;
  }

  static testsupport::TempFolder* s_folder;
  static bool s_keysMade;
};
testsupport::TempFolder* SealtonePageScreen::s_folder = nullptr;
bool SealtonePageScreen::s_keysMade = false;

// The colours found inside rect of the shot, with how often each appears; the smoothed edges of
// letters, mixes of ink and background, count as ink.
std::map<COLORREF, int> ColoursIn(const QImage& shot, const CRect& rect, COLORREF ink, COLORREF background) {
  std::map<COLORREF, int> found;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) ++found[testsupport::InkOrPixel(screentest::PixelAt(shot, x, y), ink, background)];
  return found;
}

// The longest horizontal run of ink (or pixels mostly ink, over background) on any row of rect.
int LongestRun(const QImage& shot, const CRect& rect, COLORREF ink, COLORREF background) {
  int longest = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    int run = 0;
    for (int x = rect.left; x < rect.right; ++x) {
      run = testsupport::IsMostlyInk(screentest::PixelAt(shot, x, y), ink, background) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

std::string ColourList(const std::map<COLORREF, int>& colours) {
  std::string text;
  for (const auto& [colour, count] : colours) {
    char part[48];
    std::snprintf(part, sizeof part, " %d,%d,%d x%d", framework::GetRValue(colour), framework::GetGValue(colour),
                  framework::GetBValue(colour), count);
    text += part;
  }
  return text;
}

constexpr COLORREF kCertificateBlue = framework::RGB(0, 0, 220);

TEST_F(SealtonePageScreen, CertificatesAreBlueUnderlinedLinksAndHeadingsPlainText) {
  ASSERT_TRUE(s_keysMade) << "openssl makes the DSA keys";
  const std::string track = MarkedTrack("three.vqt", "text=1=Three Links;text=4=Chain");
  ASSERT_FALSE(track.empty());
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  // The signer at the root, the heading, the three certificates from the signer back, the
  // second heading and the data names: title, artist and audio. The tree shows the top rows,
  // then, scrolled, the bottom ones.
  const std::vector<bool> rows{true, false, true, true, true, false, false, false, false};
  const COLORREF window_ = framework::GetSysColor(framework::COLOR_WINDOW);
  const COLORREF text = framework::GetSysColor(framework::COLOR_WINDOWTEXT);
  for (const std::string& mode : {std::string("top"), std::string("bottom")}) {
    SCOPED_TRACE(mode);
    std::unique_ptr<testsupport::ChildProcess> window;
    const ShownSealtonePage page = Show(display, window, track, mode);
    ASSERT_TRUE(page.ready) << page.lines;
    std::vector<bool> certificate;
    for (const ShownTreeItem& item : page.items) certificate.push_back(item.data != 0);
    ASSERT_GE(certificate.size(), 3u) << page.lines;
    const auto from = mode == "top" ? rows.begin() : rows.end() - static_cast<std::ptrdiff_t>(certificate.size());
    EXPECT_EQ(certificate, std::vector<bool>(from, from + static_cast<std::ptrdiff_t>(certificate.size()))) << page.lines;
    const QImage shot = display.Capture(s_folder->Path());
    ASSERT_FALSE(shot.isNull()) << "ImageMagick's import is installed by scripts/setup";
    for (size_t i = 0; i < page.items.size(); ++i) {
      const ShownTreeItem& item = page.items[i];
      SCOPED_TRACE("row " + std::to_string(i) + (item.data ? " (a certificate)" : " (a heading or data name)"));
      const COLORREF ink = item.data ? kCertificateBlue : text;
      const std::map<COLORREF, int> colours = ColoursIn(shot, item.label, ink, window_);
      std::set<COLORREF> kinds;
      for (const auto& entry : colours) kinds.insert(entry.first);
      EXPECT_EQ(kinds, (std::set<COLORREF>{window_, ink})) << ColourList(colours);
      // An underline runs under most of the label; letters alone make no such run.
      const int run = LongestRun(shot, item.label, ink, window_);
      if (item.data) EXPECT_GE(run, item.label.Width() * 3 / 4) << ColourList(colours);
      else EXPECT_LT(run, item.label.Width() / 2) << ColourList(colours);
    }
  }
}

TEST_F(SealtonePageScreen, TheFocusedSelectedCertificateShowsInTheHighlightColours) {
  ASSERT_TRUE(s_keysMade) << "openssl makes the DSA keys";
  const std::string track = MarkedTrack("selected.vqt", "text=1=Selected");
  ASSERT_FALSE(track.empty());
  screentest::VirtualDisplay display("800x600");
  std::unique_ptr<testsupport::ChildProcess> window;
  const ShownSealtonePage page = Show(display, window, track, "select");
  ASSERT_TRUE(page.ready) << page.lines;
  ASSERT_GE(page.items.size(), 5u) << page.lines;
  const QImage shot = display.Capture(s_folder->Path());
  ASSERT_FALSE(shot.isNull());
  // Row 3 is the selected authority; rows 2 and 4 are certificates beside it.
  const COLORREF highlight = framework::GetSysColor(framework::COLOR_HIGHLIGHT);
  const COLORREF highlightText = framework::GetSysColor(framework::COLOR_HIGHLIGHTTEXT);
  const std::map<COLORREF, int> selected = ColoursIn(shot, page.items[3].label, highlightText, highlight);
  std::set<COLORREF> kinds;
  for (const auto& entry : selected) kinds.insert(entry.first);
  EXPECT_EQ(kinds, (std::set<COLORREF>{highlight, highlightText})) << ColourList(selected);
  const COLORREF window_ = framework::GetSysColor(framework::COLOR_WINDOW);
  for (size_t row : {2u, 4u}) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_GT(ColoursIn(shot, page.items[row].label, kCertificateBlue, window_).count(kCertificateBlue), 0u);
  }
}

// What the stand-in xdg-open was asked to open since the last call, one address a line.
std::string TakeOpened(const std::string& folder) {
  std::ifstream in(folder + "opened");
  std::string opened(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(folder + "opened");
  return opened;
}

// The lines of a fixture list, without its comment lines.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(TAVORO_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

TEST_F(SealtonePageScreen, AChainOfTenListsEveryAuthorityAndADoublePressAsksForTheExactStatus) {
  ASSERT_TRUE(s_keysMade) << "openssl makes the DSA keys";
  const std::string track = Track("ten.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --mark-keys " + ChainOf(10) +
                                                 " --mark 'audio=0;text=1=Ten Links;text=4=Chain'");
  ASSERT_FALSE(track.empty());
  const std::vector<std::string> rows = FixtureLines("sealtone/chain_of_ten_rows.txt");
  ASSERT_EQ(rows.size(), 16u);
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";

  // Rows: 0 the root (certificate 9), 1 the authorities heading, 2 to 11 certificates 9 down to
  // 0, 12 the validated-data heading, 13 its first data name. Identifiers are 1 to 10.
  const std::string status = "http://www.sealtone.example/cgi-bin/cert/status?v=1";
  struct Case {
    const char* name;
    int row;
    int x;  // -1: the label's middle
    std::string opened;
  };
  const Case cases[] = {
      {"the root", 0, -1, status + "&c00=10"},
      {"authority n", 2, -1, status + "&c00=1&c01=2&c02=3&c03=4&c04=5&c05=6&c06=7&c07=8&c08=9&c09=10"},
      {"authority 1", 10, -1, status + "&c00=1&c01=2"},
      {"authority 0", 11, -1, status + "&c00=1"},
      {"a heading", 1, -1, ""},
      {"a data name", 13, -1, ""},
      {"authority 1 at x 18", 10, 18, ""},
      {"authority 1 at x 19", 10, 19, status + "&c00=1&c01=2"},
  };
  TakeOpened(s_folder->Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<testsupport::ChildProcess> window;
    const ShownSealtonePage page = Show(display, window, {track, "press", std::to_string(c.row), std::to_string(c.x)});
    ASSERT_TRUE(page.ready) << page.lines;
    EXPECT_EQ(page.rows, rows);
    const std::string press = "DISPLAY=" + display.Name() + " xdotool mousemove " + std::to_string(page.pressX) + " " +
                              std::to_string(page.pressY) + " click --repeat 2 --delay 80 1";
    ASSERT_TRUE(Run(press)) << "xdotool is installed by scripts/setup";
    std::string line;
    while (window->ReadLine(line, 20000) && line != "pressed") {
    }
    ASSERT_EQ(line, "pressed");
    EXPECT_EQ(TakeOpened(s_folder->Path()), c.opened.empty() ? "" : c.opened + "\n");
  }
}

// The artist site is a coloured static in the page: the mouse over it is the page's, which
// shows the hand and opens the address at a click.
TEST_F(SealtonePageScreen, TheArtistSiteShowsTheHandAndAClickOnItOpensItsAddress) {
  ASSERT_TRUE(s_keysMade) << "openssl makes the DSA keys";
  const std::string track = MarkedTrack("site.vqt", "text=1=Linked;text=6=http://site.example/");
  ASSERT_FALSE(track.empty());
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  std::unique_ptr<testsupport::ChildProcess> window;
  const ShownSealtonePage page = Show(display, window, track, "site");
  ASSERT_TRUE(page.ready) << page.lines;
  ASSERT_GT(page.siteX, 0) << page.lines;
  TakeOpened(s_folder->Path());
  // The program's report of the first event that ends in ending, after xdotool did what it was told.
  const auto awaited = [&](const std::string& xdotool, const std::string& ending) {
    if (!Run("DISPLAY=" + display.Name() + " xdotool " + xdotool)) return std::string("xdotool failed");
    std::string line;
    while (window->ReadLine(line, 20000))
      if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0) return line;
    return std::string("no report");
  };
  const std::string site = std::to_string(page.siteX) + " " + std::to_string(page.siteY);
  EXPECT_EQ(awaited("mousemove " + site, " " + site), "cursor hand " + site);
  EXPECT_EQ(awaited("click 1", "released"), "released");
  EXPECT_EQ(TakeOpened(s_folder->Path()), "http://site.example/\n");
}

// The picture a masked draw leaves: the bitmap where the mask is black, the page where white.
QImage ThroughMask(const QImage& picture, const QImage& mask, const QImage& under) {
  QImage expected = under.copy();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(mask.pixel(x, y)) < 128) expected.setPixel(x, y, picture.pixel(x, y));
  return expected;
}

QImage FaceBitmap(const std::string& name) {
  return QImage(QString::fromStdString(std::string(TAVORO_TEST_DATA) + "/../../resources/face/" + name)).convertToFormat(QImage::Format_RGB32);
}

TEST_F(SealtonePageScreen, EachKindOfAudioShowsItsLogoAndAFailedMarkThePictureForIt) {
  ASSERT_TRUE(s_keysMade) << "openssl makes the DSA keys";
  const std::string chain = " --mark-keys " + ChainOfThree();
  struct Case {
    const char* name;
    std::string options;
    unsigned logoId;  // 0: the invalid-mark picture
    const char* picture;
    const char* mask;
  };
  const Case cases[] = {
      {"aac.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + chain + " --mark audio=0", 635, "logo_aac.bmp", "logo_mask.bmp"},
      {"ac3.vqt", "--song " + tavoro_test_data("ac3/mono_48k_64k.ac3") + chain + " --mark audio=0", 634, "logo_other.bmp", "logo_mask.bmp"},
      {"marked.mp3", "--mp3 " + tavoro_test_data("sealtone/m1_stereo.mp3") + chain + " --mark audio=0", 601, "logo_mp3.bmp", "logo_mask.bmp"},
      // Signed under a root the player does not know: the mark is there but fails.
      {"foreign.vqt",
       "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --mark-keys " + KeyPath("foreign_root") + "," + KeyPath("k1") +
           " --mark audio=0",
       0, "mark_invalid.bmp", "mark_invalid_mask.bmp"},
  };
  screentest::VirtualDisplay display("800x600");
  ASSERT_FALSE(display.Name().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string track = Track(c.name, c.options);
    ASSERT_FALSE(track.empty());
    std::unique_ptr<testsupport::ChildProcess> window;
    const ShownSealtonePage page = Show(display, window, track);
    ASSERT_TRUE(page.ready) << page.lines;
    EXPECT_EQ(page.logoId, c.logoId) << page.lines;
    const QImage picture = FaceBitmap(c.picture), mask = FaceBitmap(c.mask);
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), mask.size());
    if (c.logoId) {
      EXPECT_EQ(page.logo, (CRect{page.markX, page.markY, page.markX + picture.width(), page.markY + picture.height()}));
    }
    const QImage shot = display.Capture(s_folder->Path());
    ASSERT_FALSE(shot.isNull());
    QImage face(picture.size(), QImage::Format_RGB32);
    const COLORREF pageColour = framework::GetSysColor(framework::COLOR_BTNFACE);
    face.fill(QColor(framework::GetRValue(pageColour), framework::GetGValue(pageColour), framework::GetBValue(pageColour)));
    const QImage expected = ThroughMask(picture, mask, face);
    const QImage drawn = shot.copy(page.markX, page.markY, picture.width(), picture.height());
    int differing = 0;
    std::string first;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        if ((drawn.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF) && differing++ == 0)
          first = " first at " + std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(differing, 0) << first;
  }
}

}  // namespace
