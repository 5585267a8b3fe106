// A stream's media as the player takes it, beside its peer, in one run:
// - 256 MiB of QVS_MEDIA_DATA frames of 64 KiB each over loopback TCP, received by the delivery
//   client on this thread's message loop straight into a block queue whose consumer takes the
//   blocks as they come, beside a blocking recv loop of the same bytes into a buffer (a plain
//   socket copy; goal: at least 0.8 of its rate). The client's counter "copies_per_byte" counts
//   the bytes written into the queue's blocks per media byte: 1 means the media was received in
//   place, with no copy of its own.
// A second thread accepts and sends with blocking sends in both cases. On a busy machine run with
// --benchmark_repetitions=5: the ratio then comes from the medians.
// - The first sound of a stream at 256 kbit/s through the server-track player (first_sound.cpp).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support/network_bench.h"
#include "engine/block_queue.h"
#include "engine/media_element.h"
#include "net/qv_client_socket.h"
#include "platform/window_messages.h"

namespace {

constexpr size_t kFramePayload = 64 * 1024;
constexpr size_t kAudioPerFrame = kFramePayload - 8;
constexpr size_t kFrames = 4096;  // 256 MiB of media
constexpr size_t kMediaBytes = kFrames * kAudioPerFrame;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> Frame(uint16_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out = {1, 0, static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
  Put32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// What the server says before the media, and one media frame sent over and over.
struct StreamBytes {
  std::vector<uint8_t> head;
  std::vector<uint8_t> media;
  StreamBytes() {
    std::vector<uint8_t> ready;
    Put32(ready, 0);
    Put32(ready, 600000);
    Put32(ready, static_cast<uint32_t>(kMediaBytes));
    ready.resize(30, 0);
    head = Frame(0x1002, ready);
    std::vector<uint8_t> reposition;
    Put32(reposition, 0);
    Put32(reposition, 0);
    const std::vector<uint8_t> r = Frame(0x1006, reposition);
    head.insert(head.end(), r.begin(), r.end());
    std::vector<uint8_t> payload(kFramePayload, 0x5A);
    payload[1] = 102;
    media = Frame(0x100A, payload);
  }
};
const StreamBytes& Bytes() {
  static const StreamBytes bytes;
  return bytes;
}

// The server's side of a run: the head (when the client asked for the stream) and every media
// frame, with blocking sends.
void SendStream(benchsupport::LoopbackPeer& peer, bool withHead) {
  peer.Serve([withHead](int connection) {
    if (withHead && !benchsupport::SendAll(connection, Bytes().head.data(), Bytes().head.size())) return;
    for (size_t i = 0; i < kFrames; ++i)
      if (!benchsupport::SendAll(connection, Bytes().media.data(), Bytes().media.size())) return;
  });
}

// Takes every block the queue holds as it arrives, as a decoder reading packets would.
class BlockTaker : public engine::CMediaElement {
 public:
  BlockTaker() : CMediaElement(nullptr) {}
  engine::CBlockQueue* queue = nullptr;
  size_t taken = 0;
  void OnDataAvailable() override {
    while (auto block = queue->TakeBlock()) taken += block->GetLength();
  }
};

class BenchOwner : public CQVClientOwner {
 public:
  bool ended = false;
  void OnStreamTotal(uint32_t) override {}
  void OnCollecting() override {}
  void OnPlaying() override {}
  void OnStreamEnd() override { ended = true; }
  void OnServerIdle(bool) override { ended = true; }
  void OnServerStatus() override { ended = true; }
  void OnReady() override {}
  void StartRtp() override {}
  void AddTextItem(const uint8_t*, size_t, int, int) override {}
  void SetImage(const uint8_t*, size_t, int, int) override {}
  void SetBlob(const uint8_t*, size_t) override {}
  void OnDownloadInfo(const uint8_t*, size_t) override {}
  void OnDataChunk(const uint8_t*, size_t, uint32_t) override {}
  void OnPositionedChunk(int, int, uint32_t, const uint8_t*, size_t) override {}
  void SetWaitingForServer(int) override {}
  void OnError(int) override { ended = true; }
  void ReportStatusText(const std::string&, engine::StatusKind) override {}
  void ShowServerMessage(const std::string&) override {}
  uint32_t GetPrebufferBytes() override { return 32000; }
};

std::map<std::string, double> g_rates;

void BM_StreamIntoBlockQueue(benchmark::State& state) {
  double copies = 0;
  for (auto _ : state) {
    benchsupport::LoopbackPeer peer;
    BlockTaker taker;
    engine::CBlockQueue queue(512 * 1024, nullptr, &taker);
    taker.queue = &queue;
    BenchOwner owner;
    CQVClientSocket client(&owner, &queue);
    SendStream(peer, true);
    if (client.ConnectToServer(nullptr, 0, "127.0.0.1", peer.port, 0, 0, 1, "bench", 5, 256, false, nullptr, nullptr,
                               nullptr, 0) != 0) {
      state.SkipWithError("connect failed");
      break;
    }
    platform::MSG message;
    while (!owner.ended) {
      if (platform::PeekMessage(message, nullptr, true))
        platform::DispatchMessage(message);
      else
        platform::WaitMessage(1000);
    }
    if (client.GetMediaBytes() != kMediaBytes || taker.taken != kMediaBytes) state.SkipWithError("bytes lost");
    copies = static_cast<double>(taker.taken) / static_cast<double>(client.GetMediaBytes());
  }
  state.counters["copies_per_byte"] = copies;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_StreamIntoBlockQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSocketCopy(benchmark::State& state) {
  const size_t total = kFrames * Bytes().media.size();
  std::vector<uint8_t> buffer(kFramePayload);
  for (auto _ : state) {
    benchsupport::LoopbackPeer peer;
    SendStream(peer, false);
    const int fd = benchsupport::ConnectBlocking(peer.port);
    size_t received = 0;
    while (received < total) {
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      received += static_cast<size_t>(n);
    }
    ::close(fd);
    if (received != total) state.SkipWithError("bytes lost");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_PlainSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the client's rate as a share of the plain copy's once both ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end()) g_rates[run.run_name.function_name] = found->second;
      auto sound = run.counters.find("first_sound_ms");
      if (sound != run.counters.end() && run.run_type == Run::RT_Aggregate) m_firstSoundMs = sound->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double client = g_rates["BM_StreamIntoBlockQueue"];
    const double plain = g_rates["BM_PlainSocketCopy"];
    if (client > 0 && plain > 0)
      std::printf("stream into the block queue / plain socket copy: %.2f (goal >= 0.80)\n", client / plain);
    if (m_firstSoundMs > 0)
      std::printf("first sound after Play at 256 kbit/s, median of 5: %.0f ms (goal <= 2200)\n", m_firstSoundMs);
  }

 private:
  double m_firstSoundMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return benchsupport::RunBenchmarks(argc, argv, reporter);
}
