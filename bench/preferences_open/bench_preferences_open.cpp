// The Preferences sheet as the Preferences command opens it (made, shown on General and drawn),
// and the first showing of Music File Types (made, its four ownership tests, drawn), beside
// peers doing the same work in plain Qt: a dialog holding General's controls, a QTabWidget that
// holds all five pages' controls, and the four tests under a page of three check boxes. Every
// window is drawn once with grab(). The store and the desktop folders are scratch ones, holding
// the player's types, so that the tests read what they would read on an installed system.
//
// Goals: each at most 1.5 times its peer's median (run with --benchmark_repetitions=20).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/preferences/preferences_sheet.h"
#include "bench/support/dialog_bench.h"
#include "foundation/player_settings.h"
#include "platform/file_system.h"
#include "setuphelper/file_types.h"
#include "setuphelper/type_sets.h"

namespace {

// The same index the Music File Types tab has in the plain Qt peer, the fifth of five.
constexpr int kFileTypesPage = 4;

// Scratch store and folders with the player's types registered, and the Qt application.
void Prepare() {
  // A function-local static, so the scratch setup and the type registration run once per process,
  // whichever benchmark calls Prepare first. The false result for an empty folder is ignored, and
  // the benchmarks then run anyway.
  static const bool prepared = [] {
    const std::string folder = benchsupport::PrepareDialogBench("bench_preferences_open", [](const std::string& scratch) {
      // The XDG folders are pointed at the scratch folder inside the callback. The type
      // registrations below then write there, not into the user's desktop folders.
      setenv("XDG_DATA_HOME", (scratch + "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (scratch + "config").c_str(), 1);
    });
    if (folder.empty()) return false;
    // The player's types are registered for TavoroPlayer in the program folder. The sheet's page
    // and FourTests then read them as the player's.
    const std::string player = platform::GetProgramFolder() + "TavoroPlayer";
    setuphelper::RegisterMp3Types(player);
    setuphelper::RegisterTrackFileTypes(player);
    setuphelper::RegisterLinkTypes(player);
    return true;
  }();
  (void)prepared;
}

// One settings object, made on first use and shared by the sheet and the Qt peers' line edits.
CPlayerSettings& Settings() {
  static CPlayerSettings settings;
  return settings;
}

// The && operators short-circuit. If IsTrackTypeOurs is false, the .qv1 test is skipped, and the
// voucher test runs only when both earlier results are true. So fewer than four tests run once a
// type is not the player's.
bool FourTests() {
  const bool mp3 = setuphelper::IsMp3TypeOurs();
  const bool tracks = setuphelper::IsTrackTypeOurs() && setuphelper::IsQv1TypeOurs();
  return mp3 && tracks && setuphelper::IsVoucherTypeOurs();
}

void BM_PreferencesSheetUntilGeneralPaints(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    // The sheet is made and destroyed inside the timed loop, so its destruction counts too. A
    // failed Create ends the benchmark with an error.
    app::CPreferencesSheet sheet(&Settings(), 0, nullptr);
    if (!sheet.Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE)) {
      state.SkipWithError("no sheet");
      break;
    }
    // grab() renders the widget into a pixmap, forcing a full paint. DoNotOptimize keeps that
    // pixmap from being discarded.
    benchmark::DoNotOptimize(sheet.Widget()->grab());
  }
}

void BM_MusicFileTypesFirstShowing(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    state.PauseTiming();
    // Made on the heap so that it can be deleted while timing is paused. Only the page switch and
    // the drawing are timed.
    auto* sheet = new app::CPreferencesSheet(&Settings(), 0, nullptr);
    sheet->Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE);
    state.ResumeTiming();
    sheet->SetActivePage(kFileTypesPage);
    benchmark::DoNotOptimize(sheet->Widget()->grab());
    state.PauseTiming();
    // If check box 1296 on the shown page is not checked, the run is marked as failed.
    if (!sheet->GetActivePage()->IsDlgButtonChecked(1296)) state.SkipWithError("the types are not shown as the player's");
    delete sheet;
    state.ResumeTiming();
  }
}

// General's controls in a plain dialog.
void AddGeneralControls(QWidget* page) {
  // The layout and every control have page or a group as their Qt parent, so destroying the dialog
  // each iteration deletes them all.
  auto* layout = new QVBoxLayout(page);
  for (const char* title : {"Default Faceplate Directory :", "Default Download Directory :"}) {
    auto* group = new QGroupBox(title, page);
    auto* inside = new QHBoxLayout(group);
    // Both line edits show the download path text, or empty text when it has none.
    inside->addWidget(new QLineEdit(QString::fromStdString(Settings().DownloadPathText().value_or("")), group));
    inside->addWidget(new QPushButton("&Browse...", group));
    layout->addWidget(group);
  }
  layout->addWidget(new QCheckBox("&Enable Faceplate Downloading", page));
  layout->addWidget(new QCheckBox("Open &Player in expanded view", page));
}

void BM_PlainQtDialog(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    QDialog dialog;
    auto* page = new QWidget(&dialog);
    AddGeneralControls(page);
    benchsupport::LayOutPeerDialog(dialog, "Preferences", page, {"OK", "Cancel"});
    dialog.show();
    benchmark::DoNotOptimize(dialog.grab());
  }
}

void BM_PlainQtTabWidget(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    // addTab hands each page to the tab widget, which deletes them at the end of each iteration.
    QTabWidget tabs;
    auto* general = new QWidget;
    AddGeneralControls(general);
    tabs.addTab(general, "General");
    auto* connection = new QWidget;
    auto* c = new QVBoxLayout(connection);
    auto* speeds = new QComboBox(connection);
    speeds->addItems({"14.4 Modem", "28.8 Modem (Low)", "28.8 Modem", "56K Modem", "ISDN, single channel", "ISDN, two channels", "T1/E1"});
    c->addWidget(speeds);
    c->addWidget(new QLineEdit("18888", connection));
    c->addWidget(new QRadioButton("&UDP/RTP", connection));
    c->addWidget(new QRadioButton("&TCP", connection));
    tabs.addTab(connection, "Connection");
    auto* firewall = new QWidget;
    auto* f = new QVBoxLayout(firewall);
    for (const char* text : {"&None", "&HTTP", "Enable"}) f->addWidget(new QRadioButton(text, firewall));
    f->addWidget(new QLineEdit(firewall));
    f->addWidget(new QLineEdit("18888", firewall));
    tabs.addTab(firewall, "Firewall");
    auto* performance = new QWidget;
    auto* p = new QVBoxLayout(performance);
    p->addWidget(new QRadioButton("Better Audio Quality", performance));
    p->addWidget(new QRadioButton("Better Playback Performance On Slower Machine", performance));
    auto* slider = new QSlider(Qt::Horizontal, performance);
    slider->setRange(1000, 12000);
    slider->setTickInterval(1000);
    slider->setTickPosition(QSlider::TicksBelow);
    p->addWidget(slider);
    tabs.addTab(performance, "Performance");
    auto* types = new QWidget;
    auto* t = new QVBoxLayout(types);
    for (const char* text : {"MP3 Audio Files", "Tavoro Track Files", "Stream Tavoro Audio Files"}) t->addWidget(new QCheckBox(text, types));
    tabs.addTab(types, "Music File Types");
    tabs.show();
    benchmark::DoNotOptimize(tabs.grab());
  }
}

void BM_PlainQtPageWithTheFourTests(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel("Place a check mark beside the audio file type to make Tavoro Player the default player.", &page));
    // The tests run once per iteration, and all three boxes show their combined result.
    const bool owned = FourTests();
    for (const char* text : {"MP3 Audio Files", "Tavoro Track Files", "Stream Tavoro Audio Files"}) {
      auto* box = new QCheckBox(text, &page);
      box->setChecked(owned);
      layout->addWidget(box);
    }
    page.show();
    benchmark::DoNotOptimize(page.grab());
  }
}

// Each subject is registered beside its peer: the sheet with the plain dialog and the tab widget,
// and the file-types page with the page running the four tests.
BENCHMARK(BM_PreferencesSheetUntilGeneralPaints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtTabWidget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicFileTypesFirstShowing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQtPageWithTheFourTests)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
