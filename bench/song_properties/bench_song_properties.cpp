// Song Properties as the player opens it over a track file: the sheet made and shown, its
// gathering (the track read, its Sealtone marks verified, its art taken) and both pages filled
// and drawn, the Sealtone page by switching to it. The peer does the same read (GatherFromRecord
// over the same record) and fills a plain Qt dialog of the same size and controls, each where
// the sheet shows it: two tabs of labels and group boxes, the art decoded by Qt into a label,
// and a tree of the certificate rows; both pages drawn with grab(). The track carries a chain of
// ten certificates (DSA keys made here with openssl under the project's Sealtone test root) and
// a 300x300 GIF.
//
// Goal: the sheet at most 1.2 times its peer's median wall time (run with
// --benchmark_repetitions=20); CPU is the whole process's.
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/song_properties_data.h"
#include "app/dialogs/song_properties_dlg.h"
#include "bench/support/dialog_bench.h"
#include "framework/property_page.h"
#include "framework/tree_ctrl.h"
#include "framework/wnd.h"
#include "platform/file_system.h"
#include "resources/song_properties_ids.h"

namespace {

constexpr int kArtSide = 300;
constexpr int kChainKeys = 10;

// A GIF89a of side x side pixels with a 256-colour table, its pixels stored as 9-bit literal
// codes (a clear code every 250 of them keeps the code width at 9).
std::vector<uint8_t> MakeGif(int side) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(side);
  put16(side);
  out.insert(out.end(), {0xF7, 0, 0});
  for (int i = 0; i < 256; ++i) out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(side);
  put16(side);
  out.push_back(0);
  out.push_back(8);
  std::vector<uint8_t> codes;
  uint32_t bits = 0;
  int count = 0;
  auto putCode = [&](int code) {
    bits |= static_cast<uint32_t>(code) << count;
    count += 9;
    while (count >= 8) {
      codes.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  putCode(256);
  int run = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      putCode((x / 10 + y / 10 * 3) & 0xFF);
      if (++run == 250) {
        putCode(256);
        run = 0;
      }
    }
  }
  putCode(257);
  if (count > 0) codes.push_back(static_cast<uint8_t>(bits));
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at), codes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The scratch folder, the Qt application and the track; the track's path, empty on failure.
const std::string& Track() {
  static const std::string track = []() -> std::string {
    const std::string folder = benchsupport::PrepareDialogBench(
        "bench_song_properties", [](const std::string&) { setenv("QT_QPA_PLATFORM", "offscreen", 0); });
    if (folder.empty()) return "";

    const std::vector<uint8_t> gif = MakeGif(kArtSide);
    std::ofstream(folder + "art.gif", std::ios::binary).write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    const std::string root = std::string(TAVORO_TEST_DATA) + "/../../tools/keys/test_sealtone_root_key.pem";
    std::string keys = root;
    for (int i = 1; i <= kChainKeys; ++i) {
      const std::string params = folder + "p" + std::to_string(i) + ".pem", key = folder + "k" + std::to_string(i) + ".pem";
      if (!Run("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -pkeyopt dsa_paramgen_q_bits:160 -out '" +
               params + "' 2>/dev/null") ||
          !Run("openssl genpkey -paramfile '" + params + "' -out '" + key + "' 2>/dev/null"))
        return "";
      keys += "," + key;
    }
    const std::string path = folder + "ten.vqt";
    const std::string trackgen = platform::GetProgramFolder() + "trackgen";
    if (!Run("'" + trackgen + "' --song '" + std::string(TAVORO_TEST_DATA) + "/aac/sine_stereo_24000.aac' --text 5=Ten --picture 1='" +
             folder + "art.gif' --mark-keys '" + keys + "' --mark 'audio=0;text=1=Ten Links;text=4=Chain Artist;text=6=www.chain.example' '" +
             path + "'"))
      return "";
    return path;
  }();
  return track;
}

void BM_SongPropertiesSheetUntilBothPagesAreFilled(benchmark::State& state) {
  if (Track().empty()) {
    state.SkipWithError("no track");
    return;
  }
  size_t certificates = 0;
  QSize size;
  for (auto _ : state) {
    app::CSongPropertiesDlg sheet("Song Properties", Track(), nullptr, nullptr, app::CSongPropertiesDlg::kSongPage);
    if (!sheet.Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE)) {
      state.SkipWithError("no sheet");
      break;
    }
    // What the sheet does when its gathering timer fires.
    sheet.SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
    benchmark::DoNotOptimize(sheet.Widget()->grab());
    sheet.SetActivePage(app::CSongPropertiesDlg::kSealtonePage);
    benchmark::DoNotOptimize(sheet.Widget()->grab());
    certificates = sheet.Properties().certificates.empty() ? 0 : sheet.Properties().certificates[0].certificates.size();
    size = sheet.Widget()->size();
    sheet.DestroyWindow();
  }
  state.counters["certificates"] = static_cast<double>(certificates);
  state.counters["width"] = size.width();
  state.counters["height"] = size.height();
}

// A control of the sheet as shown: its kind, text and place in its parent's client area.
struct ShownControl {
  enum Kind { kLabel, kGroup, kTree } kind = kLabel;
  unsigned id = 0;
  std::string text;
  QRect place;
};
struct SheetShape {
  QSize size;
  QRect tabs;
  std::vector<ShownControl> pages[2];
};

QRect PlaceIn(const framework::CWnd& parent, const framework::CWnd& child) {
  framework::CRect r;
  child.GetWindowRect(r);
  framework::CPoint at{r.left, r.top};
  parent.ScreenToClient(at);
  return {at.x, at.y, r.Width(), r.Height()};
}

// The sheet's size and the place of each control it shows, read once from a sheet over the
// track so that the peer is laid out the same.
const SheetShape& Shape() {
  static const SheetShape shape = [] {
    SheetShape made;
    app::CSongPropertiesDlg sheet("Song Properties", Track(), nullptr, nullptr, app::CSongPropertiesDlg::kSongPage);
    if (!sheet.Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE)) return made;
    sheet.SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
    made.size = sheet.Widget()->size();
    for (framework::CWnd* child : sheet.Children())
      if (child->GetDlgCtrlID() != 0 && child->IsWindowVisible()) made.tabs = PlaceIn(sheet, *child);
    for (int index = 0; index < 2; ++index) {
      framework::CPropertyPage* page = sheet.GetPage(index);
      sheet.SetActivePage(index);
      for (framework::CWnd* child : page->Children()) {
        // The art frame is hidden where the page draws the art itself; the peer's art goes there.
        if (child->GetDlgCtrlID() == 0 || (!child->IsWindowVisible() && child->GetDlgCtrlID() != IDC_ALBUM_ART_FRAME)) continue;
        ShownControl control;
        control.id = child->GetDlgCtrlID();
        control.text = child->GetWindowText();
        control.place = PlaceIn(*page, *child);
        if (dynamic_cast<framework::CTreeCtrl*>(child)) control.kind = ShownControl::kTree;
        else if (qobject_cast<QGroupBox*>(child->Widget())) control.kind = ShownControl::kGroup;
        made.pages[index].push_back(control);
      }
    }
    sheet.DestroyWindow();
    return made;
  }();
  return shape;
}

// The peer's page: each control of the sheet's page at its place, labels showing texts[id].
QWidget* PeerPage(const std::vector<ShownControl>& controls, const std::map<unsigned, std::string>& texts, QTreeWidget*& tree,
                  QLabel*& art) {
  auto* page = new QWidget;
  for (const ShownControl& control : controls) {
    QWidget* made = nullptr;
    const auto text = texts.find(control.id);
    const QString shown = QString::fromStdString(text != texts.end() ? text->second : control.text);
    if (control.kind == ShownControl::kTree) made = tree = new QTreeWidget(page);
    else if (control.kind == ShownControl::kGroup) made = new QGroupBox(shown, page);
    else made = new QLabel(shown, page);
    if (control.id == IDC_ALBUM_ART_FRAME) art = static_cast<QLabel*>(made);
    made->setGeometry(control.place);
  }
  return page;
}

void BM_PlainQtDialogOfTheSameControls(benchmark::State& state) {
  if (Track().empty()) {
    state.SkipWithError("no track");
    return;
  }
  const SheetShape& shape = Shape();
  if (shape.pages[1].empty()) {
    state.SkipWithError("no sheet to copy");
    return;
  }
  for (auto _ : state) {
    QDialog dialog;
    dialog.setWindowTitle("Song Properties");
    dialog.setFixedSize(shape.size);
    auto* tabs = new QTabWidget(&dialog);
    tabs->setGeometry(shape.tabs);
    dialog.show();
    media::songlist_entry record;
    app::ReadTrackRecord(Track(), record);
    const app::SongProperties shown = app::GatherFromRecord(record);

    QTreeWidget* tree = nullptr;
    QLabel* art = nullptr;
    const std::map<unsigned, std::string> songTexts{
        {IDC_SONG_SUMMARY, shown.summary},         {IDC_SONG_ARTIST, shown.artist},          {IDC_SONG_ALBUM, shown.album},
        {IDC_SONG_PATH, shown.path},               {IDC_SONG_COMPRESSION, shown.compression}, {IDC_SONG_ENCODED_RATE, shown.encodedRate},
        {IDC_SONG_PLAYBACK_RATE, shown.playbackRate}, {IDC_SONG_CHANNELS, shown.channels},     {IDC_SONG_DATA_RATE, shown.dataRate}};
    tabs->addTab(PeerPage(shape.pages[0], songTexts, tree, art), "Song Properties");
    if (art) art->setPixmap(QPixmap::fromImage(QImage::fromData(shown.art.data(), static_cast<int>(shown.art.size()), "GIF")));

    const unsigned sealIds[] = {IDC_SEAL_TITLE, IDC_SEAL_ARTIST, IDC_SEAL_ALBUM, IDC_SEAL_COPYRIGHT, IDC_SEAL_LABEL, IDC_SEAL_SITE};
    std::map<unsigned, std::string> sealTexts;
    for (size_t i = 0; i < std::size(sealIds) && i < std::size(shown.sealTexts); ++i) sealTexts[sealIds[i]] = shown.sealTexts[i];
    tabs->addTab(PeerPage(shape.pages[1], sealTexts, tree, art), "Sealtone");
    if (tree && !shown.certificates.empty()) {
      tree->setHeaderHidden(true);
      const auto& chain = shown.certificates[0].certificates;
      auto* root = new QTreeWidgetItem(tree, {QString::fromStdString(chain.back().first)});
      auto* authorities = new QTreeWidgetItem(root, {"Authorities in this certificate"});
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) new QTreeWidgetItem(authorities, {QString::fromStdString(it->first)});
      auto* validated = new QTreeWidgetItem(root, {"Data Validated by this certificate"});
      for (int part = 0; part < 7; ++part)
        if (shown.certificates[0].validated[part]) new QTreeWidgetItem(validated, {QString::number(part)});
      tree->expandAll();
    }
    benchmark::DoNotOptimize(dialog.grab());
    tabs->setCurrentIndex(1);
    benchmark::DoNotOptimize(dialog.grab());
  }
  state.counters["width"] = shape.size.width();
  state.counters["height"] = shape.size.height();
  state.counters["controls"] = static_cast<double>(shape.pages[0].size() + shape.pages[1].size());
}

BENCHMARK(BM_SongPropertiesSheetUntilBothPagesAreFilled)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlainQtDialogOfTheSameControls)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
