// A SCSI command's round trip as Dravik makes it (INQUIRY through libwnaspi32.so to a simulated
// HP 8100, whose worker thread answers it and signals the drive's event), beside the least a
// round trip between two threads can cost: an event ping-pong. Goal: at most 3 times the
// ping-pong. The ratio is printed at the end, from the medians when the runs are repeated; on a
// busy machine run --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "cdrdevice/drive_families.h"
#include "platform/event.h"

namespace {

void BM_DravikInquiry(benchmark::State& state) {
  char folder[] = "/tmp/tavoro-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("TAVORO_ASPI", (std::string("sim:HP8100:") + folder).c_str(), 1);
  {
    dravik::CCdrHP8100 drive(0, 0);
    if (!drive.AspiReady()) {
      state.SkipWithError("libwnaspi32.so did not load");
    } else {
      for (auto _ : state) {
        unsigned short row = 0;
        unsigned char adapter = 0, target = 0;
        if (!drive.InquiryDevice(&row, &adapter, &target)) {
          state.SkipWithError("INQUIRY failed");
          break;
        }
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void BM_EventPingPong(benchmark::State& state) {
  platform::Event ping(false, false), pong(false, false);
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    for (;;) {
      ping.Wait(platform::kInfinite);
      if (stop) return;
      pong.Set();
    }
  });
  for (auto _ : state) {
    ping.Set();
    pong.Wait(platform::kInfinite);
  }
  stop = true;
  ping.Set();
  peer.join();
}

BENCHMARK(BM_DravikInquiry)->UseRealTime();
BENCHMARK(BM_EventPingPong)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate;
      if (median && run.aggregate_name != "median") continue;
      Time& slot = m_times[run.run_name.function_name];
      if (slot.median && !median) continue;
      slot = {run.GetAdjustedRealTime(), median};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double inquiry = m_times["BM_DravikInquiry"].value, pingPong = m_times["BM_EventPingPong"].value;
    if (inquiry > 0 && pingPong > 0)
      std::printf("\nDravik INQUIRY round trip / event ping-pong: %.2f (goal: at most 3)\n", inquiry / pingPong);
  }

 private:
  struct Time {
    double value = 0;
    bool median = false;
  };
  std::map<std::string, Time> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
