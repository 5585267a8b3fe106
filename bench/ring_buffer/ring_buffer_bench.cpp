// Bytes per second through one ring buffer between a producer and a consumer thread, beside
// memcpy of the same total bytes in the same chunk sizes, and their ratios. Goal: at least a
// third of memcpy's rate with 64 KiB reservations.
//
// The producer copies each reservation in and the consumer copies it out, so every byte is
// copied twice; the fair baseline does the same two copies through an area of the ring's size
// on one thread ("memcpy through a buffer"). Plain memcpy, one copy from source to destination,
// is printed too. On a busy machine run with --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true: the ratios then come from the medians.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/media_element.h"
#include "engine/ring_buffer.h"
#include "platform/cpu_relax.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace {

constexpr size_t kRingSize = 1024 * 1024;
constexpr size_t kPerIteration = 64 * 1024 * 1024;
// Source and destination areas are as large as the ring and reused cyclically, so that every
// case works on areas of the same size.
constexpr size_t kPattern = kRingSize;
// How long a side polls for the other side's notification before it sleeps on its event: many
// times the copy of the largest reservation, far less than a time slice. Sleeping sooner makes
// every stall cost a wake-up through the scheduler, much longer than the ring takes to drain.
constexpr auto kPollTime = std::chrono::microseconds(100);
// On a machine with more runnable threads than processors a sleeper is woken late, often after
// the ring has long drained: before sleeping, a side yields its processor this many times.
constexpr int kYieldTurns = 2000;

// One side's listener. A notification bumps a counter that the waiting side polls; the event,
// whose Set takes a lock and may make a system call, is set only while that side sleeps.
class Waker : public engine::CMediaElement {
 public:
  explicit Waker(bool producer) : CMediaElement(nullptr), m_producer(producer) {}
  void OnSpaceAvailable() override {
    if (m_producer) Notify();
  }
  void OnDataAvailable() override {
    if (!m_producer) Notify();
  }
  void OnDrained() override { Notify(); }

  // Read before trying a reservation; WaitAfter(seen) then returns once a later notification
  // came, so none is missed between the refused reservation and the wait.
  uint64_t Notifications() const { return m_notifications.load(); }
  void WaitAfter(uint64_t seen) {
    auto until = std::chrono::steady_clock::now() + kPollTime;
    for (unsigned spin = 1;; ++spin) {
      if (m_notifications.load(std::memory_order_relaxed) != seen) return;
      platform::CpuRelax();
      if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    // The other side may be waiting for a processor: give ours up a while, staying runnable,
    // before sleeping.
    for (int turn = 0; turn < kYieldTurns; ++turn) {
      if (m_notifications.load(std::memory_order_relaxed) != seen) return;
      std::this_thread::yield();
    }
    // Sleeping is announced before the last look, and Notify bumps the counter before it looks
    // at the announcement: at least one of the two sides sees the other.
    m_sleeping.store(true);
    while (m_notifications.load() == seen) m_event.Wait(platform::kInfinite);
    m_sleeping.store(false);
  }

 private:
  void Notify() {
    m_notifications.fetch_add(1);
    if (m_sleeping.load()) m_event.Set();
  }

  const bool m_producer;
  std::atomic<uint64_t> m_notifications{0};
  std::atomic<bool> m_sleeping{false};
  platform::Event m_event{false, false};
};

void SetRate(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPerIteration));
}

void BM_RingBuffer(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(kPattern + chunk, 0x5A), destination(kPattern + chunk);
  // Built once, as a chain builds its buffers, so that the iterations time the traffic and not
  // the first touch of a fresh area.
  Waker producer(true), consumer(false);
  engine::CRingBuffer ring(kRingSize, &producer, &consumer);
  for (auto _ : state) {
    ring.Reset();
    platform::Thread writer;
    writer.Start([&] {
      for (size_t sent = 0; sent < kPerIteration;) {
        uint64_t seen = producer.Notifications();
        uint8_t* span = ring.ReserveWrite(chunk);
        if (!span) {
          producer.WaitAfter(seen);
          continue;
        }
        std::memcpy(span, source.data() + sent % kPattern, chunk);
        ring.CommitWrite(chunk);
        sent += chunk;
      }
      ring.SetEndOfData(true);
    });
    for (size_t received = 0; received < kPerIteration;) {
      uint64_t seen = consumer.Notifications();
      uint8_t* span = ring.ReserveRead(chunk);
      if (!span) {
        consumer.WaitAfter(seen);
        continue;
      }
      std::memcpy(destination.data() + received % kPattern, span, chunk);
      ring.CommitRead(chunk);
      received += chunk;
    }
    writer.Join(platform::kInfinite);
    benchmark::DoNotOptimize(destination.data());
  }
  SetRate(state);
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
  SetRate(state);
}

// The ring cases' two copies without the ring: into an area of the ring's size and out again.
void BM_MemcpyThroughBuffer(benchmark::State& state) {
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> source(kPattern + chunk, 0x5A), buffer(kRingSize + chunk), destination(kPattern + chunk);
  for (auto _ : state) {
    for (size_t done = 0; done < kPerIteration; done += chunk) {
      std::memcpy(buffer.data() + done % kRingSize, source.data() + done % kPattern, chunk);
      benchmark::ClobberMemory();
      std::memcpy(destination.data() + done % kPattern, buffer.data() + done % kRingSize, chunk);
    }
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  SetRate(state);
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
  SetRate(state);
}

#define RESERVATION_SIZES Arg(4096)->Arg(16384)->Arg(65536)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_RingBuffer)->RESERVATION_SIZES;
BENCHMARK(BM_RingBufferOneThread)->RESERVATION_SIZES;
BENCHMARK(BM_MemcpyThroughBuffer)->RESERVATION_SIZES;
BENCHMARK(BM_Memcpy)->RESERVATION_SIZES;

// Prints the runs as usual and then the ring-buffer rates as fractions of the memcpy rates,
// from the medians when the runs were repeated.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate;
      if (median && run.aggregate_name != "median") continue;
      auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      Rate& slot = m_rates[std::stol(run.run_name.args)][run.run_name.function_name];
      if (slot.median && !median) continue;
      slot = {rate->second.value, median};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nring-buffer rate as a fraction of memcpy's\n%-12s  %26s  %26s  %14s\n", "reservation",
                "two threads/through buffer", "one thread/through buffer", "two threads/memcpy");
    for (const auto& entry : m_rates) {
      // Not a structured binding: clang does not let a lambda capture one before C++20's fix.
      const long size = entry.first;
      const auto& rates = entry.second;
      auto ratio = [&](const char* ring, const char* copy) {
        auto r = rates.find(ring), c = rates.find(copy);
        return r == rates.end() || c == rates.end() || c->second.value <= 0 ? 0.0 : r->second.value / c->second.value;
      };
      std::printf("%-12ld  %26.2f  %26.2f  %18.2f\n", size, ratio("BM_RingBuffer", "BM_MemcpyThroughBuffer"),
                  ratio("BM_RingBufferOneThread", "BM_MemcpyThroughBuffer"), ratio("BM_RingBuffer", "BM_Memcpy"));
    }
  }

 private:
  struct Rate {
    double value = 0;
    bool median = false;
  };
  std::map<long, std::map<std::string, Rate>> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
