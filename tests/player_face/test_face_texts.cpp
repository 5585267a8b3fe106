// Texts in other languages on the real player's face and in its window title: tags and track
// texts in every encoding they arrive in, under the code page of the user's locale. The title
// line's pixels must be those Qt draws for the same text in the face's title font, and the
// window manager's title (read with xprop) must be the text itself.
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "face_fixture.h"
#include "framework/gdi_objects.h"
#include "player_on_display.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

// How long the screen may take to show the title the player reports painted before it counts
// as wrong.
constexpr int kScreenshotWaitMs = 15000;


using faceshow::Display;
using faceshow::PlayerOnDisplay;

// Output of a shell command; empty when it fails.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// The names (_NET_WM_NAME, UTF-8) of the display's windows whose name holds "Tavoro Player".
std::vector<std::string> PlayerWindowTitles(const std::string& display) {
  std::vector<std::string> titles;
  const std::string ids = CommandOutput("DISPLAY=" + display + " xdotool search --name 'Tavoro Player'");
  size_t at = 0;
  while (at < ids.size()) {
    const size_t end = ids.find('\n', at);
    const std::string id = ids.substr(at, end - at);
    at = end == std::string::npos ? ids.size() : end + 1;
    if (id.empty()) continue;
    // In a UTF-8 locale: in the C locale xprop writes the title's other letters as escapes.
    const std::string line = CommandOutput("LC_ALL=C.UTF-8 xprop -display " + display + " -id " + id + " _NET_WM_NAME");
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) titles.push_back(line.substr(open + 1, close - open - 1));
  }
  return titles;
}

// The title line of the track information: its place on the face and the font the face uses
// for it on a single-byte code page (Arial, 14 pixels, bold).
constexpr int kTitleLeft = 54, kTitleTop = 6, kTitleRight = 206, kTitleBottom = 19;

// Which pixels of the title line Qt sets when it draws text there.
std::vector<bool> QtTitlePixels(const std::string& utf8) {
  framework::CFont font;
  font.CreateFont(14, 0, 0, 0, 700, false, false, false, 0, 0, 0, 0, 0, "Arial");
  QImage image(kTitleRight - kTitleLeft, kTitleBottom - kTitleTop, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    painter.setFont(font.QtFont());
    painter.setPen(Qt::white);
    painter.drawText(0, font.Ascent(), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  }
  std::vector<bool> set;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) set.push_back((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF);
  return set;
}

// Which pixels of the title line on the screen have the face's text colour; origin is the
// client area's place on the screen, transportTop the face's transport section.
std::vector<bool> ScreenTitlePixels(const QImage& screen, int originX, int originY, int transportTop) {
  std::vector<bool> set;
  for (int y = kTitleTop; y < kTitleBottom; ++y)
    for (int x = kTitleLeft; x < kTitleRight; ++x)
      set.push_back((screen.pixel(originX + x, originY + transportTop + y) & 0xFFFFFF) == facefixture::kInfoText);
  return set;
}

std::string Rows(const std::vector<bool>& pixels) {
  std::string rows;
  const int width = kTitleRight - kTitleLeft;
  for (size_t i = 0; i < pixels.size(); ++i) rows += std::string(pixels[i] ? "#" : ".") + ((i + 1) % width == 0 ? "\n" : "");
  return rows;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An MP3 file whose ID3v1 tag has the title bytes given.
bool WriteMp3WithId3v1Title(const std::string& path, const std::string& title) {
  std::vector<uint8_t> bytes = ReadBytes(std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m1_44k_128.mp3");
  if (bytes.size() < 128) return false;
  uint8_t* tag = bytes.data() + bytes.size() - 128;
  std::fill(tag, tag + 128, 0);
  std::copy_n("TAG", 3, tag);
  std::copy_n(title.data(), std::min<size_t>(title.size(), 30), tag + 3);
  std::copy_n("Artist", 6, tag + 33);
  tag[127] = 255;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return true;
}

// A WAV file of three seconds of a quiet tone.
bool WriteToneWav(const std::string& path) {
  const std::string script =
      "import math,struct,sys,wave\n"
      "w=wave.open(sys.argv[1],'wb');w.setnchannels(2);w.setsampwidth(2);w.setframerate(22050)\n"
      "w.writeframes(b''.join(struct.pack('<hh',int(3000*math.sin(i*0.05)),0) for i in range(3*22050)));w.close()\n";
  return std::system(("/usr/bin/python3 -c \"" + script + "\" '" + path + "'").c_str()) == 0;
}

// A song list of one local entry, its bytes written here: name, "sls5", the count, then the
// entry lengths and texts as the list format stores them.
bool WriteSongList(const std::string& path, const std::string& entryPath) {
  auto field = [](const std::string& text) { return std::to_string(text.size()) + "|" + text + "|"; };
  const std::string entry = "local|" + field(entryPath) + field("Listed") + field("Artist") + field("Album") + "3000|" +
                            field("Genre") + field("stream") + field("0") + "0|0||0";
  if (entry.size() >= 0xFF) return false;
  std::string bytes = std::string("List").append(36, '\0') + "sls5" + std::string("\x01\0\0\0", 4);
  bytes += std::string("\x01\0", 2) + static_cast<char>(entry.size()) + '\0';
  bytes += std::string("\x01\0", 2) + static_cast<char>(entry.size()) + entry;
  std::ofstream(path, std::ios::binary) << bytes;
  return true;
}

struct TextCase {
  const char* what;
  const char* locale;  // LANG and LC_ALL of the player
  // "id3v1", a track file's text encoding ("3" UTF-8, "4" UCS-2, "2" Mac Roman), or "list": a
  // track file with a UTF-8 title, its file name accented too, played from a song list.
  const char* format;
  std::string stored;  // the title's bytes as the file stores them (UTF-8 for "3" and "4")
  std::string shown;   // the title as it must look, in UTF-8
};

const std::vector<TextCase>& TextCases() {
  static const std::vector<TextCase> cases = {
      {"ID3v1 in Windows-1252", "en_US", "id3v1", "Caf\xE9 \xF1 \xDF \xC5 \xF6", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
      {"ID3v1 in Windows-1253 under a Greek locale", "el_GR.ISO-8859-7", "id3v1", "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1",
       "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      {"track file UTF-8", "en_US", "3", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
      {"track file UCS-2", "en_US", "4", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
      {"track file Mac Roman", "en_US", "2", "Caf\x8E \x96 \xA7 \x81 \x9A", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
      {"track file UTF-8 Greek under a Greek locale", "el_GR.ISO-8859-7", "3", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",
       "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      {"song list naming an accented file", "en_US", "list", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6",
       "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
      {"track file UCS-2 Greek under a Greek locale", "el_GR.ISO-8859-7", "4", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",
       "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      // In a UTF-8 locale the code page is UTF-8: every script is drawn and named whole.
      {"track file UTF-8 Czech under a UTF-8 locale", "C.UTF-8", "3", "Dvo\xC5\x99\xC3\xA1k \xC3\x87" "a va",
       "Dvo\xC5\x99\xC3\xA1k \xC3\x87" "a va"},
      {"track file UCS-2 Polish under a UTF-8 locale", "pl_PL.UTF-8", "4", "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\xBC\xC3\xB3\xC5\x82w",
       "\xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\xBC\xC3\xB3\xC5\x82w"},
      {"track file UTF-8 Greek under a UTF-8 locale", "C.UTF-8", "3", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1",
       "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1"},
      {"track file UTF-8 Russian under a UTF-8 locale", "ru_RU.UTF-8", "3", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
       "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"track file UTF-8 Japanese under a UTF-8 locale", "C.UTF-8", "3", "\xE6\x9D\xB1\xE4\xBA\xAC A", "\xE6\x9D\xB1\xE4\xBA\xAC A"},
      {"ID3v1 in Windows-1252 under a UTF-8 locale", "C.UTF-8", "id3v1", "Caf\xE9 \xF1 \xDF \xC5 \xF6",
       "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
      // A tag's line break and tab show as blanks, and the blanks an old tagger padded it with
      // are no part of the title: neither on the face nor in the window's one-line title.
      {"ID3v1 with a line break, a tab and padding blanks", "C.UTF-8", "id3v1", "Line\nBreak\tTab                ",
       "Line Break Tab"},
      {"an earlier build's Windows-1252 song list under a UTF-8 locale", "C.UTF-8", "list", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6",
       "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6"},
  };
  return cases;
}

TEST(FaceTexts, TitlesInEveryEncodingAreDrawnAndNamedAsQtShowsThem) {
  Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  const facefixture::Faceplate faceplate = facefixture::MakeFaceplate();
  framework::CBitmap top;
  const int transportTop = (top.LoadBitmap(477) ? top.Image().height() : 0) + faceplate.bitmaps.at(476).height;
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder media;
    std::string file;
    if (std::string(c.format) == "id3v1") {
      file = media.Path() + "tagged.mp3";
      ASSERT_TRUE(WriteMp3WithId3v1Title(file, c.stored));
    } else {
      const bool list = std::string(c.format) == "list";
      const std::string wav = media.Path() + "tone.wav";
      // On the disk the name is UTF-8; in the song list it is in the player's code page.
      file = media.Path() + (list ? "Caf\xC3\xA9 \xC3\x85.qv1" : "titled.qv1");
      ASSERT_TRUE(WriteToneWav(wav));
      const std::string command = std::string(TRACKGEN_PATH) + " --text 5:" + (list ? "3" : c.format) + "='" + c.stored +
                                  "' --text 7='Artist' --song '" + wav + "' '" + file + "' > /dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0);
      if (list) {
        file = media.Path() + "list.qsl";
        ASSERT_TRUE(WriteSongList(file, media.Path() + "Caf\xE9 \xC5.qv1"));
      }
    }
    PlayerOnDisplay player(display.Name(), &faceplate, false, {file},
                           {"LANG=" + std::string(c.locale), "LC_ALL=" + std::string(c.locale),
                            "TAVORO_AUDIO=wav:" + media.Path() + "played.wav"});
    ASSERT_TRUE(player.Packed());
    ASSERT_TRUE(player.WaitForLine("status Playing"));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(player.WaitForLineWhere(
        [&](const std::string& line) { return std::sscanf(line.c_str(), "painted %d %d %d %d", &x, &y, &w, &h) == 4; }));

    // A paint reaches the screen a little after the player reports it, and a loaded machine may
    // have played the short track to its end by then, so no later paint is waited for: the
    // screen is looked at again until it shows the title, within the bound.
    const std::string shot = media.Path() + "screen.png";
    const std::vector<bool> drawn = QtTitlePixels(c.shown);
    std::vector<bool> seen;
    const QDeadlineTimer deadline(kScreenshotWaitMs);
    do {
      ASSERT_EQ(std::system(("import -display " + display.Name() + " -window root png:" + shot).c_str()), 0);
      const QImage screen = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(screen.isNull());
      seen = ScreenTitlePixels(screen, x, y, transportTop);
    } while (seen != drawn && !deadline.hasExpired());
    EXPECT_EQ(seen, drawn) << "on the screen:\n" << Rows(seen) << "drawn by Qt:\n" << Rows(drawn);

    // Asked again within the bound: a search over the display's windows fails as a whole when
    // a window (the splash as it goes) disappears while it is read.
    const std::string title = "Tavoro Player - " + c.shown;
    std::vector<std::string> titles;
    const QDeadlineTimer titleDeadline(kScreenshotWaitMs);
    do titles = PlayerWindowTitles(display.Name());
    while (std::find(titles.begin(), titles.end(), title) == titles.end() && !titleDeadline.hasExpired());
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end())
        << "window titles: " << ::testing::PrintToString(titles);
  }
}

}  // namespace
