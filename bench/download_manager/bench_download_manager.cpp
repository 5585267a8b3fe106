// What a user waits for when a 10 MB track downloads as a session, beside netfetch of the same
// session, in one run against the test delivery server on loopback, the two alternating:
//   manager:  in the player's own process (offscreen Qt, the program's resources), the engine
//             opens the download locator; the listener's download manager takes the target from
//             the answer script, shows its progress dialog and ends the download when the session
//             reports its end. Measured from the open until the manager has ended the download
//             (the file finished and registered), and until the file was complete.
//   netfetch: exec of netfetch LOCATOR FOLDER until it exits.
// Goal: the manager within 1.0x netfetch (medians of the rounds) and under 1 s. Every round's
// files must be byte-identical.
//   bench_download_manager [MEGABYTES [ROUNDS]]   (defaults 10 and 5)
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/downloads/download_manager.h"
#include "app/player_app.h"
#include "app/engine/player_engine.h"
#include "app/player_listener.h"
#include "engine/media_node.h"
#include "framework/test_answers.h"
#include "net/delivery_server_process.h"
#include "platform/file_system.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/registry_sandbox.h"
#include "app/program_texts/program_message_boxes.h"
#include "app/program_texts/program_texts.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ManagerRun {
  double completeSeconds = -1;  // the file complete (progress 100)
  double endedSeconds = -1;     // the manager ended the download
};

// The download through the player's engine, listener and manager.
ManagerRun DownloadThroughManager(const std::string& locator, const fs::path& folder) {
  const fs::path answers = folder / "answers";
  std::ofstream(answers) << "save " << (folder / "bench").string() << "\n";
  setenv("TAVORO_TEST_ANSWERS", answers.c_str(), 1);
  framework::TestAnswers::Reset();
  app::CTavoroMusicPlayerApp application;
  application.SetRegistryKey("Tavoro Audio");
  application.RegisterDocTemplate();
  application.OnFileNew();
  app::CPlayerEngine* engine = app::PlayerEngine();
  ManagerRun run;
  if (!engine || !engine->GetListener()) return run;
  app::CPlayerListener* listener = engine->GetListener();

  const Clock::time_point start = Clock::now();
  engine->OpenItem(locator);
  bool started = false;
  const Clock::time_point deadline = start + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    app::CDownloadManager* manager = listener->GetDownloadManager();
    if (manager && manager->IsDownloading()) {
      started = true;
      if (run.completeSeconds < 0 && manager->GetProgress() >= 100) run.completeSeconds = Seconds(Clock::now() - start);
    }
    if (started && manager && !manager->IsDownloading()) {
      run.endedSeconds = Seconds(Clock::now() - start);
      break;
    }
    platform::WaitMessage(5);
    platform::PumpWaitingMessages();
  }
  return run;
}

}  // namespace

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
  const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5;
  if (megabytes <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: bench_download_manager [MEGABYTES [ROUNDS]]\n");
    return 64;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("TAVORO_AUDIO", "null", 1);
  int qtArgc = 1;
  QApplication qt(qtArgc, argv);
  app::InstallProgramTexts();
  app::ShowUserMessagesInMessageBoxes();
  testsupport::RegistrySandbox sandbox;
  testsupport::TempFolder program;
  setenv("TAVORO_PROGRAM_DIR", program.Path().c_str(), 1);
  const fs::path work = fs::path(program.Path());

  nettest::DeliveryServer server({"--media-bytes", std::to_string(megabytes * 1024 * 1024)});
  if (server.delivery == 0) {
    std::fprintf(stderr, "the delivery server did not start\n");
    return 1;
  }
  const std::string locator = "qvvs://127.0.0.1:" + server.Delivery() + "/1/bench";

  std::vector<double> fetchTimes, completeTimes, endedTimes;
  bool allIdentical = true;
  size_t bytes = 0;
  for (long round = 0; round < rounds; ++round) {
    fs::remove_all(work / "SongList");
    fs::remove_all(work / "manager");
    fs::remove_all(work / "netfetch");
    fs::create_directories(work / "SongList");
    fs::create_directories(work / "manager");
    fs::create_directories(work / "netfetch");

    const Clock::time_point fetchStart = Clock::now();
    const nettest::RunResult fetched =
        nettest::RunProgram(platform::GetProgramFolder() + "netfetch", {locator, (work / "netfetch").string()}, 60000);
    const double fetchSeconds = Seconds(Clock::now() - fetchStart);
    if (fetched.status != 0) std::fprintf(stderr, "netfetch ended with %d\n", fetched.status);

    const ManagerRun run = DownloadThroughManager(locator, work / "manager");

    fs::path fetchedFile;
    for (const auto& entry : fs::directory_iterator(work / "netfetch")) fetchedFile = entry.path();
    const std::string reference = fetchedFile.empty() ? std::string() : ReadAll(fetchedFile);
    const std::string ours = ReadAll(work / "manager" / "bench.VQT");
    allIdentical = allIdentical && !reference.empty() && reference == ours && run.endedSeconds > 0;
    bytes = ours.size();
    fetchTimes.push_back(fetchSeconds);
    completeTimes.push_back(run.completeSeconds);
    endedTimes.push_back(run.endedSeconds);
  }

  const double fetchSeconds = Median(fetchTimes), ended = Median(endedTimes);
  std::printf("session of %ld MB on loopback, median of %ld alternating rounds\n", megabytes, rounds);
  std::printf("netfetch:          %.3f s\n", fetchSeconds);
  std::vector<double> seen;
  for (double t : completeTimes)
    if (t >= 0) seen.push_back(t);
  if (seen.empty()) {
    std::printf("manager, complete: ended before a poll saw 100 %%\n");
  } else {
    std::printf("manager, complete: %.3f s (%zu of %ld rounds saw it before the end)\n", Median(seen), seen.size(), rounds);
  }
  std::printf("manager, ended:    %.3f s\n", ended);
  const double ratio = fetchSeconds > 0 && ended > 0 ? ended / fetchSeconds : -1;
  std::printf("ratio (ended / netfetch): %.2f  goal <= 1.0 and under 1 s: %s\n", ratio,
              ratio > 0 && ratio <= 1.0 && ended < 1.0 ? "met" : "missed");
  std::printf("files byte-identical in every round: %s (%zu bytes)\n", allIdentical ? "yes" : "no", bytes);
  return allIdentical ? 0 : 1;
}
