// Bytes per second through one ring buffer between a producer and a consumer thread (a copy in
// and a copy out of each reservation), beside plain memcpy of the same chunk sizes, and their
// ratio. Goal: at least a third of memcpy's rate with 64 KiB reservations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/media_element.h"
#include "engine/ring_buffer.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace {

constexpr size_t kRingSize = 1024 * 1024;
constexpr size_t kPerIteration = 64 * 1024 * 1024;
constexpr size_t kPattern = 1024 * 1024;  // source and destination areas, reused cyclically

class Waker : public engine::CMediaElement {
 public:
  explicit Waker(bool producer) : CMediaElement(nullptr), m_producer(producer) {}
  void OnSpaceAvailable() override {
    if (m_producer) event.Set();
  }
  void OnDataAvailable() override {
    if (!m_producer) event.Set();
  }
  void OnDrained() override { event.Set(); }
  platform::Event event{false, false};

 private:
  bool m_producer;
};

// Waits for the other side: a short spin first, since a wake-up through the scheduler costs far
// more than the copy of a reservation, then the event.
template <class Ready>
void Await(platform::Event& event, Ready ready) {
  for (int spin = 0; spin < 2000; ++spin) {
    if (ready()) return;
    std::this_thread::yield();
  }
  event.Wait(platform::kInfinite);
}

void BM_RingBuffer(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(kPattern + chunk, 0x5A), destination(kPattern + chunk);
  for (auto _ : state) {
    Waker producer(true), consumer(false);
    engine::CRingBuffer ring(kRingSize, &producer, &consumer);
    platform::Thread writer;
    writer.Start([&] {
      for (size_t sent = 0; sent < kPerIteration;) {
        uint8_t* span = ring.ReserveWrite(chunk);
        if (!span) {
          Await(producer.event, [&] { return ring.GetContiguousWritable() >= chunk; });
          continue;
        }
        std::memcpy(span, source.data() + sent % kPattern, chunk);
        ring.CommitWrite(chunk);
        sent += chunk;
      }
      ring.SetEndOfData(true);
    });
    for (size_t received = 0; received < kPerIteration;) {
      uint8_t* span = ring.ReserveRead(chunk);
      if (!span) {
        Await(consumer.event, [&] { return ring.GetReadable() >= chunk; });
        continue;
      }
      std::memcpy(destination.data() + received % kPattern, span, chunk);
      ring.CommitRead(chunk);
      received += chunk;
    }
    writer.Join(platform::kInfinite);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPerIteration));
}

// The same traffic on one thread, write then read: the buffer's own cost without the cost of
// moving data between cores and waking threads.
void BM_RingBufferOneThread(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(kPattern + chunk, 0x5A), destination(kPattern + chunk);
  engine::CRingBuffer ring(kRingSize, nullptr, nullptr);
  for (auto _ : state) {
    for (size_t done = 0; done < kPerIteration; done += chunk) {
      std::memcpy(ring.ReserveWrite(chunk), source.data() + done % kPattern, chunk);
      ring.CommitWrite(chunk);
      std::memcpy(destination.data() + done % kPattern, ring.ReserveRead(chunk), chunk);
      ring.CommitRead(chunk);
    }
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPerIteration));
}

void BM_Memcpy(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(kPattern + chunk, 0x5A), destination(kPattern + chunk);
  for (auto _ : state) {
    for (size_t done = 0; done < kPerIteration; done += chunk)
      std::memcpy(destination.data() + done % kPattern, source.data() + done % kPattern, chunk);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPerIteration));
}

BENCHMARK(BM_RingBuffer)->Arg(4096)->Arg(16384)->Arg(65536)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBufferOneThread)->Arg(4096)->Arg(16384)->Arg(65536)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(4096)->Arg(16384)->Arg(65536)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints the runs as usual and then each ring-buffer rate as a fraction of memcpy's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      std::string name = run.benchmark_name();
      size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      m_rates[name.substr(slash + 1)][name.substr(0, slash)] = rate->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nrate as a fraction of memcpy's\n%-28s  %12s  %12s\n", "reservation", "two threads", "one thread");
    for (const auto& [size, rates] : m_rates) {
      auto copy = rates.find("BM_Memcpy");
      if (copy == rates.end() || copy->second <= 0) continue;
      auto ratio = [&](const char* name) {
        auto ring = rates.find(name);
        return ring == rates.end() ? 0.0 : ring->second / copy->second;
      };
      std::printf("%-28s  %12.2f  %12.2f\n", size.c_str(), ratio("BM_RingBuffer"), ratio("BM_RingBufferOneThread"));
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
