// The RTP receiver beside a plain recvfrom loop, in one run: a sender thread sends 5000 packets
// of 400 bytes per second for 10 s over loopback, first to a CRtpSession that takes them on
// this thread's message loop into a block queue (as the server-track player's chain does),
// then to a blocking recvfrom loop on a thread of its own. The figure is the processor time of
// the receiving side: the whole process minus the sender thread, so every thread of the socket
// layer counts for the session. Goal: the session at most 1.5 times the plain loop, and no
// packet lost (the session drops only the first packet of its source, which is on probation).
// loop_cpu_ms is the session's share on this thread alone; the rest is the socket layer's
// (its watcher thread, when this thread cannot take its sockets' events itself).
// Each side runs three times and the figure is the ratio of the medians: a single pair on a
// shared machine now and then catches a slow stretch (seen as +35% on either side alone).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/network_bench.h"
#include "engine/block_queue.h"
#include "net/rtp_session.h"
#include "net/rtp_sockets.h"
#include "platform/window_messages.h"
#include "tests/support/free_udp_port.h"

namespace {

constexpr int kPacketsPerSecond = 5000;
constexpr int kSeconds = 10;
constexpr int kPackets = kPacketsPerSecond * kSeconds;
constexpr size_t kPayload = 400;

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sends the packets to port at the rate, paced by the clock; its own processor time is kept.
class PacedSender {
 public:
  explicit PacedSender(uint16_t port) : m_port(port) {}
  std::thread Start() {
    return std::thread([this] {
      const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in to = benchsupport::LoopbackAddress(m_port);
      uint8_t packet[12 + kPayload];
      for (size_t i = 0; i < kPayload; ++i) packet[12 + i] = static_cast<uint8_t>(i * 7 + 3);
      const auto begin = std::chrono::steady_clock::now();
      constexpr int kPerMs = kPacketsPerSecond / 1000;
      for (int n = 0; n < kPackets; ++n) {
        if (n % kPerMs == 0) std::this_thread::sleep_until(begin + std::chrono::milliseconds(n / kPerMs));
        const uint16_t seq = static_cast<uint16_t>(n + 1);
        const uint32_t ts = static_cast<uint32_t>(n + 1) * 1152;
        const uint8_t header[12] = {0x80, 100, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq),
                                    static_cast<uint8_t>(ts >> 24), static_cast<uint8_t>(ts >> 16),
                                    static_cast<uint8_t>(ts >> 8), static_cast<uint8_t>(ts), 0, 5, 0x1A, 0x7E};
        std::memcpy(packet, header, sizeof header);
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      ::close(fd);
      senderCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
      done = true;
    });
  }
  std::atomic<bool> done{false};
  double senderCpu = 0;

 private:
  uint16_t m_port;
};

void BM_RtpSession(benchmark::State& state) {
  for (auto _ : state) {
    CNullRtpSessionOwner owner(8192);
    engine::CBlockQueue queue(size_t{64} << 20, nullptr, nullptr);
    CRtpSession session(&owner);
    session.SetServerAddress("127.0.0.1");
    session.SetBlockOutput(&queue);
    do session.SetDataPort(testsupport::FreeUdpPortPair());
    while (!session.Open());
    session.Start();
    PacedSender sender(static_cast<uint16_t>(session.GetDataPort()));
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double loopStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    std::thread thread = sender.Start();
    platform::MSG message;
    pollfd data{session.DataSocket()->Handle(), POLLIN, 0};
    while (!(sender.done && ::poll(&data, 1, 0) == 0)) {
      if (!platform::WaitMessage(2000) && sender.done) break;  // bounded
      while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
      // The decoder's side: blocks are taken as they come.
      while (queue.TakeBlock()) {
      }
    }
    thread.join();
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start - sender.senderCpu;
    const RtpStatistics& stats = session.GetStatistics();
    state.counters["receive_cpu_ms"] = cpu * 1000;
    state.counters["loop_cpu_ms"] = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - loopStart) * 1000;
    state.counters["packets"] = stats.packetsReceived;
    state.counters["lost"] = kPackets - 1 - stats.packetsReceived;
  }
}

void BM_PlainRecvfrom(benchmark::State& state) {
  for (auto _ : state) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = benchsupport::LoopbackAddress(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    timeval bound{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    // The same receive buffer as the session's data socket.
    const int bytes = kRtpReceiveBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    PacedSender sender(ntohs(address.sin_port));
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::thread thread = sender.Start();
    uint8_t buffer[8096];
    int received = 0;
    while (received < kPackets) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      if (::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) < 0) break;
      ++received;
    }
    thread.join();
    ::close(fd);
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start - sender.senderCpu;
    state.counters["receive_cpu_ms"] = cpu * 1000;
    state.counters["packets"] = received;
    state.counters["lost"] = kPackets - received;
  }
}

constexpr int kRounds = 3;
BENCHMARK(BM_RtpSession)->Iterations(1)->Repetitions(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRecvfrom)->Iterations(1)->Repetitions(kRounds)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;  // the medians are taken below
      const std::string& name = run.run_name.function_name;
      if (run.counters.count("receive_cpu_ms")) m_cpu[name].push_back(double(run.counters.at("receive_cpu_ms")));
      const double lost = run.counters.count("lost") ? double(run.counters.at("lost")) : -1;
      m_lost[name] = std::max(m_lost.count(name) ? m_lost[name] : 0.0, lost);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double ours = Median(m_cpu["BM_RtpSession"]), peer = Median(m_cpu["BM_PlainRecvfrom"]);
    std::printf("receive CPU, CRtpSession / plain recvfrom, medians of %d: %.0f / %.0f ms = %.2f (goal <= 1.50); "
                "most lost %.0f and %.0f (goal 0)\n",
                kRounds, ours, peer, peer > 0 ? ours / peer : 0.0, m_lost["BM_RtpSession"], m_lost["BM_PlainRecvfrom"]);
  }

 private:
  std::map<std::string, std::vector<double>> m_cpu;
  std::map<std::string, double> m_lost;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return benchsupport::RunBenchmarks(argc, argv, reporter);
}
