#pragma once
// Simulated recorders on a simulated bus (TAVORO_ASPI=sim:...). Each drive takes its commands one
// at a time in order, answers INQUIRY with its model's strings and everything else as a recorder
// of its family (sim_recorder.h), recording its disc image in IMAGE-DIR. A medium file's delay
// lines hold a command back; every command is appended to IMAGE-DIR/commands.log.
//
// Thread contract: the Backend members run on callers' threads; one worker thread of the backend
// ends commands when they are due. Destruction stops the worker; commands still outstanding
// then never end.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/aspi/aspi_backend.h"
#include "platform/aspi/request_tracker.h"
#include "platform/aspi/sim_config.h"
#include "platform/aspi/sim_recorder.h"
#include "platform/thread.h"

namespace aspi {

// The name of the worker thread, by which a measurement leaves the simulated drives' own time out
// of the cost of the program that drives them.
inline constexpr const char* kSimWorkerThreadName = "aspi-sim-drive";

class SimBackend : public Backend {
 public:
  explicit SimBackend(std::vector<SimDriveConfig> drives);
  ~SimBackend() override;

  uint32_t SupportInfo() override;
  uint8_t DeviceType(int adapter, int target, uint8_t* type) override;
  uint8_t Execute(ExecuteRequest& request) override;
  uint8_t Abort(ExecuteRequest& request) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Queued {
    std::shared_ptr<Command> command;
    int delayMs = 0;  // kNeverMs: ends only by an abort
    int64_t driveMicros = -1;  // what the drive adds once the command is its first; -1: not yet
  };
  struct Drive {
    SimDriveConfig config;
    std::FILE* log = nullptr;
    std::deque<Queued> queue;  // guarded by m_mutex; the front is the command being worked on
    Clock::time_point started;  // guarded by m_mutex; when the front command began
    std::unique_ptr<SimRecorder> recorder;  // used by the worker only
  };

  Drive* DriveAt(int adapter, int target);
  void Log(Drive& drive, const std::string& line);  // requires m_mutex
  static Outcome Answer(Drive& drive, Command& command, Clock::time_point now);
  // When the front command is due; admits it to the drive first.
  static Clock::time_point DueTime(Drive& drive, Clock::time_point now);
  void Run();

  std::vector<std::unique_ptr<Drive>> m_drives;  // set at construction
  RequestTracker m_tracker;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stop = false;  // guarded by m_mutex
  platform::Thread m_worker;
};

}  // namespace aspi
