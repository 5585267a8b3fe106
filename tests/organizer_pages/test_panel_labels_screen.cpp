// The labels of the organizer's pages on a real display, captured by another program: the details
// panel's title in bold, its artist in italic, each line shortened with "..." where it does not
// fit (the path in its folders, its file name kept whole), and the Track Lists page's totals in bold. Each label's pixels
// are compared with the same text drawn here by Qt alone in the labels' font and elide mode, and
// each stands high enough for a person to read.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/gdi_objects.h"
#include "framework/sys_colors.h"
#include "framework_screen/cap_height.h"
#include "framework_screen/virtual_display.h"
#include "resources/organizer_ids.h"
#include "support/child_process.h"
#include "support/path_shortened.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

// What one label shows: where, and the whole text the page reads back from it.
struct ShownLabel {
  framework::CRect rect;
  std::string text;
};

// How a label draws: its font's weight and slant, and where "..." goes when the text is too wide.
enum class Elide { kNone, kEnd, kPath };
struct LabelLook {
  unsigned id;
  int weight;
  bool italic;
  Elide elide;
};

// The labels' font: "MS Sans Serif", a bitmap face whose smallest size is 8 points, asked for in
// a cell of 8 pixels, so drawn in the framework's face (Liberation Sans) in the 8-point cell of
// 13 pixels at 96 per inch, smoothed in grey, with the face's own advances: the largest pixel size whose
// line fits the cell; the cell's spare pixels go above.
struct LabelFont {
  QFont font;
  int baseline = 0;
};
LabelFont MakeLabelFont(int weight, bool italic) {
  constexpr int kCell = 13;
  QFont font("Liberation Sans");
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  font.setStyleStrategy(framework::kContextTextStrategy);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  int pixels = kCell;
  for (; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() <= kCell) break;
  }
  font.setPixelSize(pixels);
  const QFontMetrics metrics(font);
  return {font, metrics.ascent() + kCell - metrics.height()};
}

QColor SystemColour(int index) {
  const framework::COLORREF c = framework::GetSysColor(index);
  return QColor(framework::GetRValue(c), framework::GetGValue(c), framework::GetBValue(c));
}

// The label drawn by Qt: the button face, then the text, shortened by elide, in the window-text
// colour from the label's top left.
QImage ReferenceLabel(const LabelLook& look, const std::string& text, int width, int height, Elide elide) {
  const LabelFont label = MakeLabelFont(look.weight, look.italic);
  QString shown = QString::fromUtf8(text.c_str());
  const QFontMetrics metrics(label.font);
  if (elide == Elide::kEnd) shown = metrics.elidedText(shown, Qt::ElideRight, width);
  if (elide == Elide::kPath)
    shown = QString::fromStdString(testsupport::PathShortenedByHand(
        text, [&](const std::string& candidate) { return metrics.horizontalAdvance(QString::fromStdString(candidate)) <= width; }));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(SystemColour(framework::COLOR_BTNFACE));
  QPainter painter(&image);
  painter.setClipRect(0, 0, width, height);
  painter.setFont(label.font);
  painter.setPen(SystemColour(framework::COLOR_WINDOWTEXT));
  painter.drawText(0, label.baseline, shown);
  return image;
}

// How many pixels of a differ from b's; -1 when their sizes differ.
int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return differing;
}

bool Elided(const LabelLook& look, const std::string& text, int width) {
  const QFontMetrics metrics(MakeLabelFont(look.weight, look.italic).font);
  return metrics.horizontalAdvance(QString::fromUtf8(text.c_str())) > width;
}

// A track file with the texts given, made by the track generator.
std::string MakeLabelledTrack(const std::string& path, const std::string& title, const std::string& artist, const std::string& album) {
  const std::string command = std::string(TRACKGEN_PATH) + " --song '" + tavoro_test_data("aac/sine_stereo_24000.aac") + "' --text '5=" +
                              title + "' --text '7=" + artist + "' --text '6=" + album + "' '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

struct PanelPage {
  const char* name;
  const char* arg;
  std::vector<LabelLook> looks;
  std::vector<unsigned> tooWide;  // the labels whose texts do not fit
};

TEST(PanelLabelsScreen, TitleBoldArtistItalicAndLongLinesEndInAnEllipsisAsQtDrawsThem) {
  const PanelPage pages[] = {
      {"Track Pool",
       "0",
       {{IDC_TRACK_POOL_TITLE, 700, false, Elide::kEnd},
        {IDC_TRACK_POOL_ARTIST, 400, true, Elide::kEnd},
        {IDC_TRACK_POOL_ALBUM, 400, false, Elide::kEnd},
        {IDC_TRACK_POOL_PATH, 400, false, Elide::kPath}},
       {IDC_TRACK_POOL_PATH}},
      {"Track Lists",
       "1",
       {{IDC_TRACK_LISTS_TITLE, 700, false, Elide::kEnd},
        {IDC_TRACK_LISTS_ARTIST, 400, true, Elide::kEnd},
        {IDC_TRACK_LISTS_ALBUM, 400, false, Elide::kEnd},
        {IDC_TRACK_LISTS_PATH, 400, false, Elide::kPath},
        {IDC_TRACK_LISTS_LIST_NAME, 700, false, Elide::kNone},
        {IDC_TRACK_LISTS_TRACK_COUNT, 700, false, Elide::kNone},
        {IDC_TRACK_LISTS_TOTAL_TIME, 700, false, Elide::kNone}},
       {IDC_TRACK_LISTS_TITLE, IDC_TRACK_LISTS_ARTIST, IDC_TRACK_LISTS_PATH}},
  };
  const std::string title = "Wide Waltzes Where Willows Whisper";
  // As long as the catalogue keeps an artist (63 characters).
  const std::string artist = "THE ORCHESTRA OF THE WIDE VALLEY WITH ITS CHOIR AND ITS SOLOIST";
  const std::string album = "Nights & Days";
  for (const PanelPage& page : pages) {
    SCOPED_TRACE(page.name);
    screentest::VirtualDisplay screen("800x600");
    ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "SongList");
    const std::string tracks =
        folder.Path() + "A Folder With A Rather Long Name For Its Tracks/Wider Than The Page Shows Its Path In Full/Waltzes And Other Dances/";
    std::filesystem::create_directories(tracks);
    const std::string track = MakeLabelledTrack(tracks + "Waltzes.vqt", title, artist, album);
    testsupport::ChildProcess window("panel_labels_window", {folder.Path(), page.arg, track},
                                     {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path(),
                                      "TAVORO_PROGRAM_DIR=" + folder.Path()});
    ASSERT_TRUE(window.Started());
    std::map<unsigned, ShownLabel> shown;
    bool ready = false;
    for (std::string line; !ready && window.ReadLine(line, 30000);) {
      unsigned id = 0;
      int left = 0, top = 0, right = 0, bottom = 0, consumed = 0;
      if (std::sscanf(line.c_str(), "label %u %d %d %d %d %n", &id, &left, &top, &right, &bottom, &consumed) == 5)
        shown[id] = {{left, top, right, bottom}, line.substr(static_cast<size_t>(consumed))};
      ready = line == "ready";
    }
    ASSERT_TRUE(ready);
    ASSERT_EQ(shown.size(), page.looks.size());

    // The page reads back each whole text, never the shortened one.
    EXPECT_EQ(shown[page.looks[0].id].text.rfind(title + " (", 0), 0u) << "the title with its playing time";
    EXPECT_EQ(shown[page.looks[1].id].text, artist);
    EXPECT_EQ(shown[page.looks[2].id].text, album);
    EXPECT_EQ(shown[page.looks[3].id].text, track);

    const QImage shot = screen.Capture(folder.Path());
    ASSERT_FALSE(shot.isNull());
    for (const LabelLook& look : page.looks) {
      SCOPED_TRACE("label " + std::to_string(look.id));
      const ShownLabel& label = shown[look.id];
      const int width = label.rect.Width(), height = label.rect.Height();
      const QImage pixels = shot.copy(label.rect.left, label.rect.top, width, height);
      const QImage expected = ReferenceLabel(look, label.text, width, height, look.elide);
      const int differing = DifferingPixels(pixels, expected);
      EXPECT_EQ(differing, 0);
      // A person reads it: its first letter (a capital, a digit or the path's slash) stands at
      // least 7 pixels high.
      if (!label.text.empty()) {
        EXPECT_GE(screentest::FirstLetterHeight(shot, label.rect), 7);
      }
      if (differing != 0) {
        pixels.save(QString::fromStdString(tavoro_test_keepsake("label_" + std::to_string(look.id) + "_shown.png")));
        expected.save(QString::fromStdString(tavoro_test_keepsake("label_" + std::to_string(look.id) + "_expected.png")));
      }
      // The look is really the label's: in the other weight or slant the pixels differ, and a
      // line that is too wide is not merely cut at the label's edge.
      // (A lone digit may look the same in either.)
      if (label.text.size() > 2) {
        LabelLook other = look;
        other.weight = look.weight == 700 ? 400 : 700;
        EXPECT_NE(DifferingPixels(pixels, ReferenceLabel(other, label.text, width, height, look.elide)), 0);
        other = look;
        other.italic = !look.italic;
        EXPECT_NE(DifferingPixels(pixels, ReferenceLabel(other, label.text, width, height, look.elide)), 0);
      }
      if (look.elide != Elide::kNone && Elided(look, label.text, width)) {
        EXPECT_NE(DifferingPixels(pixels, ReferenceLabel(look, label.text, width, height, Elide::kNone)), 0);
      }
    }
    // The cases hold what they are meant to: these lines are too wide for their labels, the
    // others fit.
    for (const LabelLook& look : page.looks) {
      const bool tooWide = std::find(page.tooWide.begin(), page.tooWide.end(), look.id) != page.tooWide.end();
      EXPECT_EQ(Elided(look, shown[look.id].text, shown[look.id].rect.Width()), tooWide) << "label " << look.id;
    }
    shot.save(QString::fromStdString(tavoro_test_keepsake(std::string("panel_labels_") + page.arg + ".png")));
  }
}

}  // namespace
