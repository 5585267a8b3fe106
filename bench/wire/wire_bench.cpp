// The delivery protocol's receive side beside its peers, in one run:
// - parsing 1 GiB of QVS_MEDIA_DATA frames with 4 KiB of audio each, fed in 64 KiB pieces as
//   the socket delivers them, every frame decoded and its audio copied on as the client copies
//   it into the playback buffer, beside memcpy of the same bytes in the same pieces
//   (goal: at least 0.5 of memcpy's rate);
// - 256 MiB over loopback TCP received by a CQVSocket on this thread's message loop (FD_READ,
//   receive until it would block), beside a blocking recv loop on the same kind of connection
//   (goal: at least 0.9 of its rate). A second thread sends with blocking sends in both cases.
// On a busy machine run with --benchmark_repetitions=5: the ratios then come from the medians.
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
#include "net/qv_frame_reader.h"
#include "net/qv_server_messages.h"
#include "net/qv_socket.h"
#include "platform/window_messages.h"

namespace {

constexpr size_t kParseBytes = size_t{1} << 30;
constexpr size_t kPiece = 64 * 1024;
constexpr size_t kAudio = 4096;
constexpr size_t kLoopbackBytes = size_t{256} << 20;

// 16 MiB of media frames, walked round and round to make up the gigabyte.
const std::vector<uint8_t>& MediaStream() {
  static const std::vector<uint8_t> stream = [] {
    std::vector<uint8_t> out;
    const size_t frameSize = 8 + 8 + kAudio;
    out.reserve((size_t{16} << 20) + frameSize);
    for (size_t n = 0; out.size() + frameSize <= (size_t{16} << 20); ++n) {
      const uint8_t header[8] = {1, 0, 0x10, 0x0A, 0, 0, (8 + kAudio) >> 8, (8 + kAudio) & 0xFF};
      out.insert(out.end(), header, header + 8);
      const uint8_t media[8] = {0, 102, 0, 0, 0, 0, 0, 0};
      out.insert(out.end(), media, media + 8);
      for (size_t i = 0; i < kAudio; ++i) out.push_back(static_cast<uint8_t>(n + i * 7));
    }
    return out;
  }();
  return stream;
}

void BM_ParseMediaFrames(benchmark::State& state) {
  const std::vector<uint8_t>& stream = MediaStream();
  std::vector<uint8_t> destination(kPiece * 2);
  for (auto _ : state) {
    QvFrameReader reader;
    size_t audio = 0, at = 0, done = 0;
    while (done < kParseBytes) {
      if (at == stream.size()) at = 0;
      std::span<const uint8_t> input(stream.data() + at, std::min(kPiece, stream.size() - at));
      at += input.size();
      done += input.size();
      QvFrame frame;
      while (reader.Next(input, frame) == QvFrameReader::Result::Frame) {
        QvsMediaData media;
        if (!DecodeMediaData(frame.payload, media)) continue;
        std::memcpy(destination.data() + audio % kPiece, media.audio.data(), media.audio.size());
        audio += media.audio.size();
      }
    }
    benchmark::DoNotOptimize(destination.data());
    if (audio < kParseBytes / 2) state.SkipWithError("frames lost");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kParseBytes));
}

void BM_MemcpyMediaFrames(benchmark::State& state) {
  const std::vector<uint8_t>& stream = MediaStream();
  std::vector<uint8_t> destination(kPiece * 2);
  for (auto _ : state) {
    size_t at = 0, done = 0;
    while (done < kParseBytes) {
      if (at == stream.size()) at = 0;
      size_t size = std::min(kPiece, stream.size() - at);
      std::memcpy(destination.data() + done % kPiece, stream.data() + at, size);
      at += size;
      done += size;
    }
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kParseBytes));
}

// Sends the loopback bytes on the peer's connection.
void SendLoopbackBytes(int connection) {
  std::vector<char> chunk(kPiece, 'q');
  for (size_t sent = 0; sent < kLoopbackBytes;) {
    const size_t size = std::min(chunk.size(), kLoopbackBytes - sent);
    if (!benchsupport::SendAll(connection, chunk.data(), size)) return;
    sent += size;
  }
}

class DrainingSocket : public CQVSocket {
 public:
  size_t received = 0;
  bool closed = false;
  void OnReceive(int) override {
    for (;;) {
      int n = Receive(m_buffer.data(), static_cast<int>(m_buffer.size()));
      if (n <= 0) return;
      received += static_cast<size_t>(n);
    }
  }
  void OnClose(int) override { closed = true; }

 private:
  std::vector<char> m_buffer = std::vector<char>(kPiece);
};

void BM_LoopbackQVSocket(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    benchsupport::LoopbackPeer peer;
    DrainingSocket socket;
    if (!socket.Create(0, platform::winsock::WS_SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE)) {
      state.SkipWithError("create failed");
      return;
    }
    peer.Serve(SendLoopbackBytes);
    state.ResumeTiming();
    socket.Connect("127.0.0.1", peer.port);
    platform::MSG message;
    while (socket.received < kLoopbackBytes && !socket.closed) {
      if (!platform::WaitMessage(10000)) break;  // bounded: a stalled transfer ends the run
      while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
    }
    state.PauseTiming();
    peer.Join();
    if (socket.received != kLoopbackBytes) state.SkipWithError("bytes lost");
    socket.Close();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLoopbackBytes));
}

void BM_LoopbackBlockingRecv(benchmark::State& state) {
  std::vector<char> buffer(kPiece);
  for (auto _ : state) {
    state.PauseTiming();
    benchsupport::LoopbackPeer peer;
    peer.Serve(SendLoopbackBytes);
    state.ResumeTiming();
    const int receiver = benchsupport::ConnectBlocking(peer.port);
    size_t received = 0;
    while (received < kLoopbackBytes) {
      ssize_t n = ::recv(receiver, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      received += static_cast<size_t>(n);
    }
    state.PauseTiming();
    peer.Join();
    ::close(receiver);
    if (received != kLoopbackBytes) state.SkipWithError("bytes lost");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLoopbackBytes));
}

BENCHMARK(BM_ParseMediaFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyMediaFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopbackQVSocket)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopbackBlockingRecv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the ratios of the rates after the table (medians when there are repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      double rate = run.counters.count("bytes_per_second") ? static_cast<double>(run.counters.at("bytes_per_second")) : 0;
      if (aggregate || !m_medians.count(name)) m_rates[name] = rate;
      if (aggregate) m_medians[name] = true;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* ours, const char* peer) {
      return m_rates[peer] > 0 ? m_rates[ours] / m_rates[peer] : 0.0;
    };
    std::printf("parse 1 GiB of media frames / memcpy:           %.2f (goal >= 0.50)\n",
                ratio("BM_ParseMediaFrames", "BM_MemcpyMediaFrames"));
    std::printf("256 MiB over loopback, CQVSocket / blocking recv: %.2f (goal >= 0.90)\n",
                ratio("BM_LoopbackQVSocket", "BM_LoopbackBlockingRecv"));
  }

 private:
  std::map<std::string, double> m_rates;
  std::map<std::string, bool> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return benchsupport::RunBenchmarks(argc, argv, reporter);
}
