// First sound of a stream: the server-track player, driven on this thread's message loop as the
// engine drives it, plays a track of the test delivery server (a separate process) over TCP
// through a link of 256 kbit/s, into the wave device that writes a WAV file. The figure is the
// time from Open and Play to the first audio the device is handed (the file's first bytes after
// its header, seen through inotify); goal: within "Buffer MS" (2000) + 200 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/network_bench.h"
#include "engine/service_base.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "net/server_track_player.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "support/registry_sandbox.h"
#include "tests/net/delivery_server_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLinkBytesPerSecond = 256000 / 8;
constexpr int kBufferMs = 2000;
constexpr int kRunBoundMs = 15000;
constexpr platform::UINT kWakeMessage = platform::WM_USER + 77;

// A track of about three seconds at 256 kbit/s, well over what the player buffers: an MP3 of
// the fixtures repeated (its frames stand alone), packed by trackgen.
const std::string& LongTrack() {
  static const std::string track = [] {
    const fs::path mp3 = nettest::TempDir() / "first_sound.mp3";
    const fs::path out = nettest::TempDir() / "first_sound.qv1";
    std::ifstream in(fs::path(TAVORO_TEST_DATA) / "mp3" / "l3_m1_44k_switched_blocks.mp3", std::ios::binary);
    const std::string frames((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream long_mp3(mp3, std::ios::binary);
    for (int i = 0; i < 8; ++i) long_mp3 << frames;
    long_mp3.close();
    const auto run = nettest::RunProgram(tavoro_sibling_program("trackgen"), {"--song", mp3.string(), out.string()});
    return run.status == 0 ? out.string() : std::string();
  }();
  return track;
}

// Forwards one connection to the server: what the player sends at once, what the server sends
// at the link's rate, counted from the first byte.
void RunLink(int player, uint16_t serverPort) {
  const int server = benchsupport::ConnectBlocking(serverPort);
  if (server < 0) return;
  std::vector<char> buffer(65536);
  Clock::time_point first{};
  uint64_t forwarded = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kRunBoundMs);
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) break;
    uint64_t allowed = buffer.size();
    int waitMs = 100;
    if (first != Clock::time_point{}) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - first).count();
      const uint64_t due = static_cast<uint64_t>(elapsed) * kLinkBytesPerSecond / 1000000 + 1;
      allowed = due > forwarded ? std::min<uint64_t>(due - forwarded, buffer.size()) : 0;
      if (allowed == 0) waitMs = 2;  // the next bytes are due within a couple of milliseconds
    }
    pollfd ends[2] = {{player, POLLIN, 0}, {server, static_cast<short>(allowed ? POLLIN : 0), 0}};
    if (::poll(ends, 2, waitMs) < 0) break;
    if (ends[0].revents) {
      const ssize_t n = ::recv(player, buffer.data(), buffer.size(), 0);
      if (n <= 0 || !benchsupport::SendAll(server, buffer.data(), static_cast<size_t>(n))) break;
    }
    if (allowed && ends[1].revents) {
      const ssize_t n = ::recv(server, buffer.data(), allowed, 0);
      if (n <= 0) break;
      if (first == Clock::time_point{}) first = Clock::now();
      if (!benchsupport::SendAll(player, buffer.data(), static_cast<size_t>(n))) break;
      forwarded += static_cast<uint64_t>(n);
    }
  }
  ::close(server);
}

// Waits for the first audio in the WAV file and posts the time to the player's thread.
class FirstAudioWatch {
 public:
  FirstAudioWatch(fs::path file, uint64_t threadId) : m_file(std::move(file)), m_threadId(threadId) {
    m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotify >= 0) ::inotify_add_watch(m_inotify, m_file.parent_path().c_str(), IN_CREATE | IN_MODIFY);
    m_thread = std::thread([this] { Run(); });
  }
  ~FirstAudioWatch() {
    m_stop.store(true);
    m_thread.join();
    if (m_inotify >= 0) ::close(m_inotify);
  }
  bool Seen() const { return m_seen.load(); }
  Clock::time_point When() const { return m_when; }  // once Seen

 private:
  void Run() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kRunBoundMs);
    std::vector<char> events(4096);
    while (!m_stop.load() && Clock::now() < deadline && m_inotify >= 0) {
      pollfd ready{m_inotify, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      while (::read(m_inotify, events.data(), events.size()) > 0) {
      }
      struct stat info {};
      if (::stat(m_file.c_str(), &info) == 0 && info.st_size > 44) {
        m_when = Clock::now();
        m_seen.store(true);
        platform::PostThreadMessage(m_threadId, kWakeMessage, 0, 0);
        return;
      }
    }
  }

  fs::path m_file;
  uint64_t m_threadId;
  int m_inotify = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_seen{false};
  Clock::time_point m_when;
  std::thread m_thread;
};

class EngineStandIn : public engine::CServiceBase {
 public:
  explicit EngineStandIn(CPlayerSettings* settings) : m_settings(settings) {}
  CPlayerSettings* GetSettings() override { return m_settings; }
  void OnError(engine::CMediaObject*, int code) override {
    if (code != -53 && code != -54) error.store(code);
    platform::PostThreadMessage(threadId, kWakeMessage, 0, 0);
  }
  std::atomic<int> error{0};
  uint64_t threadId = platform::CurrentThreadId();

 private:
  CPlayerSettings* m_settings;
};

void BM_FirstSound(benchmark::State& state) {
  const std::string track = LongTrack();
  if (track.empty()) {
    state.SkipWithError("trackgen failed");
    return;
  }
  for (auto _ : state) {
    testsupport::RegistrySandbox registry;
    CAppProfile& profile = CAppProfile::Program();
    profile.WriteProfileIntFlush(kSettingsSection, "Protocol", 2, true);
    profile.WriteProfileIntFlush(kSettingsSection, "Buffer MS", kBufferMs, true);
    profile.WriteProfileIntFlush(kSettingsSection, "Streaming Bandwidth", 256, true);
    CPlayerSettings settings(profile, tavoro_program_dir().string());
    settings.Load();
    nettest::DeliveryServer server({"--track", track, "--codec-config", "--stream-rate", "256"});
    if (server.delivery == 0) {
      state.SkipWithError("the test server did not start");
      return;
    }
    const fs::path wav = nettest::TempDir() / "first_sound.wav";
    fs::remove(wav);
    setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);

    benchsupport::LoopbackPeer link;
    const uint16_t serverPort = static_cast<uint16_t>(server.delivery);
    link.Serve([serverPort](int player) { RunLink(player, serverPort); });
    EngineStandIn engine(&settings);
    FirstAudioWatch watch(wav, engine.threadId);
    auto player = std::make_unique<CServerTrackPlayer>(&engine);
    const Clock::time_point start = Clock::now();
    if (player->Open("qvv://127.0.0.1:" + std::to_string(link.port) + "/1/welcome") != 0 || player->Play() != 0) {
      state.SkipWithError("open or play failed");
      return;
    }
    platform::MSG message;
    while (!watch.Seen() && engine.error.load() == 0 && Clock::now() - start < std::chrono::milliseconds(kRunBoundMs)) {
      platform::WaitMessage(kRunBoundMs);
      while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    }
    const bool heard = watch.Seen();
    const double ms = heard ? std::chrono::duration<double, std::milli>(watch.When() - start).count() : 0;
    player->Close();
    player.reset();
    while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    unsetenv("TAVORO_AUDIO");
    if (!heard) {
      state.SkipWithError(("no sound; error " + std::to_string(engine.error.load())).c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    state.counters["first_sound_ms"] = ms;
  }
}
BENCHMARK(BM_FirstSound)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
