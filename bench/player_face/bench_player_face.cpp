// The player window's face, in one run:
//   compose  the expanded face (background, transport, sliders, texts, tabs, the Art panel)
//            drawn by the engine beside QPainter drawing the same images and texts into a
//            QImage. Goals: at most 1.5 times QPainter, and at most 4 ms.
//   tick     a clock tick of a stopped track. Goals: at most 0.2 ms, nothing drawn.
//   switch   100 faceplate switches (file and built-in in turn), each rebuilding the face.
//            Goal: under 1 MB more resident memory after them than before.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "faceplate/faceplate_manager.h"
#include "app/player_app.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "framework/dc.h"
#include "framework/doc_template.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "app/program_texts/program_message_boxes.h"
#include "app/program_texts/program_texts.h"

namespace {

namespace fs = std::filesystem;

// Results of the benchmark runs, written by the benchmark functions and printed by main after all
// of them have run. A benchmark left out by a --benchmark_filter leaves its fields at 0, and main
// then prints zeros and a ratio of 0.00.
struct Figures {
  double composeMs = 0, painterMs = 0, tickMs = 0, ticksDrawn = 0, rssGrowthMb = 0;
} g_figures;

// Made by SetUpPlayer and deleted at the end of main, in the order the teardown there needs. Every
// benchmark dereferences them, so the benchmarks only run after setup has succeeded.
app::CTavoroMusicPlayerApp* g_app = nullptr;
app::CFaceplateManager* g_manager = nullptr;
std::string g_folder;

// No null check here: SetUpPlayer returns false when PlayerEngine() is null, and main then exits
// before any benchmark runs.
app::CPlayerEngine& Engine() { return *app::PlayerEngine(); }
framework::CView* View() { return dynamic_cast<framework::CFrameWnd*>(g_app->m_pMainWnd)->GetActiveView(); }

// Reads the second field of /proc/self/statm, the resident page count, and turns it into MB with
// the system page size. For example, 25600 pages of 4096 bytes give 100 MB. If the file cannot be
// read, both counts stay 0 and the result is 0.
double ResidentMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Times only body() with steady_clock in each iteration and returns the mean per iteration in
// milliseconds. For example, iterations of 1, 2 and 3 ms give 2 ms. The result is 0 when no
// iteration ran, which avoids dividing by zero.
template <typename Body>
double MeanMs(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_ComposeExpandedFace(benchmark::State& state) {
  // Each paint makes its own context, as the view's WM_PAINT does.
  g_figures.composeMs = MeanMs(state, [&] {
    // A new CPaintDC on each iteration, so the cost of making the context is part of the figure,
    // as it is for a real paint.
    framework::CPaintDC dc(View());
    Engine().DrawFaceBitmap(&dc, app::FacePart::kWhole);
    Engine().ComposeFace(&dc);
  });
}

// The same images at the same places and the same texts, drawn with QPainter.
void BM_QPainterSameImagesAndTexts(benchmark::State& state) {
  // Everything up to MeanMs runs once, outside the timed body. The images are gathered and cut
  // here, so the QPainter figure covers only drawing.
  app::PlayerFace& face = *Engine().GetFace();
  const app::FaceGeometry& g = face.geometry;
  int width = 0, height = 0;
  Engine().GetFaceSize(&width, &height);
  QImage target(width, height, QImage::Format_RGB32);
  // A missing bitmap becomes a null QImage. Null images are skipped when drawing, so a face
  // without some part still runs.
  auto image = [](const std::unique_ptr<framework::CBitmap>& bitmap) { return bitmap ? bitmap->Image() : QImage(); };
  struct Placed {
    QImage image;
    int x, y;
  };
  // The unlit meter image is placed twice, at x 30 and 39, both 10 pixels below the transport's
  // top.
  std::vector<Placed> images{{image(face.top), 0, 0},
                             {image(face.strip), 0, g.topHeight},
                             {image(face.transport), 0, g.transportTop},
                             {image(face.panel), 0, g.panelTop},
                             {image(face.meterUnlit), 30, g.transportTop + 10},
                             {image(face.meterUnlit), 39, g.transportTop + 10}};
  // Each element's own images at its rectangle: buttons, links and tabs as drawn in their states.
  std::vector<std::pair<app::CFaceplateElement*, std::string>> elements;
  // The transport buttons are given an empty text, so only their pixels are drawn for them, with
  // no drawText.
  for (auto* button : {face.previous.get(), face.stop.get(), face.pause.get(), face.play.get(), face.next.get()})
    elements.push_back({button, ""});
  for (auto* link : {face.buyDownload.get(), face.buyCd.get(), face.freeDownload.get()}) elements.push_back({link, *link->GetText()});
  for (auto& tab : face.tabs) elements.push_back({tab.get(), *tab->GetText()});
  // One copy of the view's surface, as SetUpPlayer left it drawn. Every element, slider and screen
  // rectangle is cut from it, so each image shows the state the engine drew.
  QImage elementPixels = View()->Surface().copy();
  for (auto& [element, text] : elements) {
    const framework::CRect r = element->GetRect();
    images.push_back({elementPixels.copy(r.left, r.top, r.Width(), r.Height()), r.left, r.top});
  }
  for (auto* slider : {static_cast<app::CFaceplateSlider*>(face.seek.get()), static_cast<app::CFaceplateSlider*>(face.volume.get())}) {
    const framework::CRect r = slider->GetRect();
    images.push_back({elementPixels.copy(r.left, r.top, r.Width(), r.Height()), r.left, r.top});
  }
  // The screen area is cut from the same surface and drawn as one image.
  const framework::CRect S = g.screen;
  images.push_back({elementPixels.copy(S.left, S.top, S.Width(), S.Height()), S.left, S.top});
  // The button font serves for every element text, links and tabs alike.
  const QFont font = face.fonts.button.QtFont();
  g_figures.painterMs = MeanMs(state, [&] {
    QPainter painter(&target);
    for (const Placed& placed : images)
      if (!placed.image.isNull()) painter.drawImage(placed.x, placed.y, placed.image);
    painter.setFont(font);
    for (auto& [element, text] : elements)
      if (!text.empty()) {
        const framework::CRect r = element->GetRect();
        // The box is widened by 100 pixels on each side but keeps the element's centre. For an
        // element at left 10 and width 60, the box runs from -90 to 170, centred on 40 as the
        // element is.
        painter.drawText(QRect(r.left - 100, r.top, r.Width() + 200, r.Height()), Qt::AlignCenter, QString::fromStdString(text));
      }
    painter.setFont(face.fonts.infoTitle.QtFont());
    // These texts are the ones trackgen writes into the track in SetUpPlayer, placed at fixed
    // offsets below the transport's top.
    painter.drawText(54, g.transportTop + 18, QStringLiteral("Benchmark Title"));
    painter.setFont(face.fonts.info.QtFont());
    painter.drawText(54, g.transportTop + 31, QStringLiteral("Benchmark Artist"));
    painter.drawText(64, g.transportTop + 44, QStringLiteral("Benchmark Copyright"));
    // The status strip's background at the bottom of the face, as tall as the geometry's strip.
    painter.fillRect(0, height - g.stripHeight, width, g.stripHeight, QColor(212, 208, 200));
    painter.setFont(face.fonts.status.QtFont());
    painter.drawText(24, height - 5, QStringLiteral("Ready"));
    // Elapsed and duration both read 00:00, because the track is stopped.
    painter.drawText(g.elapsedX, height - 5, QStringLiteral("00:00"));
    painter.drawText(g.durationX, height - 5, QStringLiteral("00:00"));
  });
}

void BM_QuietClockTick(benchmark::State& state) {
  // Only the difference in the client-DC draw count matters. It is summed over every iteration, so
  // any drawing in any tick makes it non-zero.
  const uint64_t before = framework::CClientDC::DrawCount();
  g_figures.tickMs = MeanMs(state, [] { Engine().OnTimer(); });
  g_figures.ticksDrawn = static_cast<double>(framework::CClientDC::DrawCount() - before);
}

// Even passes select the copied file faceplate (Switch: plus the sandbox folder) and odd passes
// the built-in Generic. Each pass then rebuilds the face, so 100 switches are 50 of each.
void BM_HundredFaceplateSwitches(benchmark::State& state) {
  auto switches = [](int count) {
    for (int i = 0; i < count; ++i) {
      g_manager->SelectFaceplate(i % 2 == 0 ? "Switch:" + g_folder : "Generic");
      Engine().ResetFace();
    }
  };
  for (auto _ : state) {
    // The 10 warm-up switches fall outside the two memory readings. Ten is even, so the measured
    // run starts again on the file faceplate.
    switches(10);  // caches and pools settle first
    const double before = ResidentMb();
    switches(100);
    g_figures.rssGrowthMb = ResidentMb() - before;
  }
}

BENCHMARK(BM_ComposeExpandedFace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSameImagesAndTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuietClockTick)->Unit(benchmark::kMicrosecond);
// A single iteration, so the growth is that of exactly one warm-up and one run of 100 switches.
BENCHMARK(BM_HundredFaceplateSwitches)->Unit(benchmark::kMillisecond)->Iterations(1);

// A sandbox for the settings and the program folder, the application with its window, a
// generated track with its texts, and a second faceplate to switch to.
bool SetUpPlayer() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. The trailing
  // slash lets the later paths be plain concatenations.
  char pattern[] = "/tmp/bench-face-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_folder = std::string(pattern) + "/";
  // All these variables are set before the manager, the application and the engine below are made.
  setenv("TAVORO_REGISTRY_DIR", g_folder.c_str(), 1);
  setenv("TAVORO_PROGRAM_DIR", g_folder.c_str(), 1);
  setenv("TAVORO_AUDIO", "null", 1);
  std::ofstream(g_folder + "answers") << "";
  setenv("TAVORO_TEST_ANSWERS", (g_folder + "answers").c_str(), 1);
  app::InstallProgramTexts();
  app::ShowUserMessagesInMessageBoxes();
  // The manager's folder is the sandbox. main deletes the application first, then clears both
  // registrations and only then deletes the manager.
  g_manager = new app::CFaceplateManager([] { return g_folder; });
  app::SetFaceplateManager(g_manager);
  app::SetFaceplateBitmaps(g_manager);
  g_app = new app::CTavoroMusicPlayerApp();
  g_app->SetRegistryKey("Tavoro Audio");
  g_app->RegisterDocTemplate();
  g_app->OnFileNew();
  if (!app::PlayerEngine()) return false;
  // The shipped faceplate lies two folders above TAVORO_TEST_DATA. It is copied in as Switch.fpt,
  // the name the switch benchmark selects.
  const fs::path shipped = fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources/faceplates/TavoroMusicPlayer.fpt";
  fs::copy_file(shipped, g_folder + "Switch.fpt", fs::copy_options::overwrite_existing);
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav";
  const std::string track = g_folder + "bench.qv1";
  // The paths are single-quoted for the shell and the output is discarded. A non-zero exit fails
  // setup.
  const std::string command = tavoro_sibling_program("trackgen") +
                              " --text '5=Benchmark Title' --text '7=Benchmark Artist' --text '2=Benchmark Copyright' --song '" +
                              wav + "' '" + track + "' > /dev/null";
  if (std::system(command.c_str()) != 0) return false;
  // A non-zero return from OpenFile is taken as failure.
  if (Engine().OpenFile(track, 1) != 0) return false;
  // Stopped, expanded, panel 0, one tick and an UpdateWindow leave the view's surface holding the
  // drawn face. The QPainter peer copies from that surface, and the tick benchmark measures ticks
  // that start from it.
  Engine().Stop();
  Engine().SetMode(app::ViewMode::kExpanded);
  Engine().SelectPanel(0);
  Engine().OnTimer();
  View()->UpdateWindow();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, so the run needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (!SetUpPlayer()) {
    std::fprintf(stderr, "bench_player_face: the player could not be set up\n");
    return 1;
  }
  // QApplication has already taken its own arguments; Initialize takes the --benchmark_ ones.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Figures& f = g_figures;
  // The ratio falls back to 0 when the QPainter figure is 0.
  std::printf("compose  engine %.3f ms   QPainter same images and texts %.3f ms   ratio %.2f (goal <= 1.5, and <= 4 ms)\n",
              f.composeMs, f.painterMs, f.painterMs > 0 ? f.composeMs / f.painterMs : 0.0);
  std::printf("tick     quiet clock tick %.4f ms (goal <= 0.2 ms), drawing operations %.0f (goal 0)\n", f.tickMs, f.ticksDrawn);
  std::printf("switch   100 faceplate switches: resident memory %+.2f MB (goal < 1 MB)\n", f.rssGrowthMb);
  delete g_app;
  app::SetFaceplateBitmaps(nullptr);
  app::SetFaceplateManager(nullptr);
  delete g_manager;
  // Removes the sandbox with the copied faceplate, the track and the settings written there.
  fs::remove_all(g_folder);
  return 0;
}
