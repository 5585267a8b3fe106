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
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "platform/aspi/aspi_backend.h"
#include "platform/aspi/request_tracker.h"
#include "platform/aspi/sim_config.h"
#include "platform/aspi/sim_recorder.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"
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
    std::FILE* log = nullptr;               // written with m_mutex held
    std::unique_ptr<SimRecorder> recorder;  // used by the worker only
  };
  // The commands a drive was given; at the drive's position in m_drives.
  struct Lane {
    std::deque<Queued> queue;   // the front is the command being worked on
    Clock::time_point started;  // when the front command began
  };

  // The drive's position, -1 when there is none at that address.
  int DriveAt(int adapter, int target) const;
  void Log(const Drive& drive, const std::string& line) REQUIRES(m_mutex);
  static Outcome Answer(Drive& drive, Command& command, Clock::time_point now);
  // When the lane's front command is due; admits it to the drive first.
  static Clock::time_point DueTime(Drive& drive, Lane& lane, Clock::time_point now);
  void Run() EXCLUDES(m_mutex);

  std::vector<std::unique_ptr<Drive>> m_drives;  // set at construction
  RequestTracker m_tracker;
  platform::Mutex m_mutex;
  platform::ConditionVariable m_changed;
  std::vector<Lane> m_lanes GUARDED_BY(m_mutex);
  bool m_stop GUARDED_BY(m_mutex) = false;
  platform::Thread m_worker;
};

}  // namespace aspi
