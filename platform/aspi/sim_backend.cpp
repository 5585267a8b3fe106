/*
 * Runs simulated drives on a simulated bus. Execute puts each command on its drive's lane and
 * returns pending at once, and the worker thread started by the constructor ends each lane's front
 * command once its delay and the recorder's wait have passed. The lanes and m_stop are shared
 * under m_mutex, and m_changed wakes the worker whenever either changes. Commands pass through
 * m_tracker: Accept when queued, Abort from callers, Finish when answered. INQUIRY is answered
 * here from the model's strings, and every other opcode goes to the drive's recorder.
 */
#include "platform/aspi/sim_backend.h"

#include <algorithm>
#include <cstring>

namespace aspi {

namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr int kInquiryBytes = 36;
// How long the destructor waits for the worker to leave Run before it ends the process.
constexpr int kWorkerStopMs = 10000;

// Writes lowercase hex pairs separated by single blanks, so bytes 0x12 and 0x00 give "12 00"; a
// count of 0 gives an empty string.
std::string HexBytes(const uint8_t* bytes, int count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

// A log that cannot be opened stays null, and Log then skips that drive. A recorder problem is
// only printed, and the drive is kept. The lanes are sized before the worker starts, so Run finds
// one lane per drive.
SimBackend::SimBackend(std::vector<SimDriveConfig> drives) {
  for (auto& config : drives) {
    auto drive = std::make_unique<Drive>();
    drive->config = std::move(config);
    drive->log = std::fopen((drive->config.imageDir + "/commands.log").c_str(), "a");
    std::string problem;
    drive->recorder = std::make_unique<SimRecorder>(drive->config, &problem);
    if (!problem.empty()) std::fprintf(stderr, "wnaspi32: %s: %s\n", drive->config.imageDir.c_str(), problem.c_str());
    m_drives.push_back(std::move(drive));
  }
  {
    platform::MutexLock lock(m_mutex);
    m_lanes.resize(m_drives.size());
  }
  m_worker.Start([this] {
    platform::NameCurrentThread(kSimWorkerThreadName);
    Run();
  });
}

// m_stop is set under the lock before the wake-up, because the worker checks it at each turn of
// its loop. The logs are closed only after the join.
SimBackend::~SimBackend() {
  {
    platform::MutexLock lock(m_mutex);
    m_stop = true;
  }
  m_changed.NotifyAll();
  if (!m_worker.Join(kWorkerStopMs)) {
    std::fprintf(stderr, "wnaspi32: the simulated bus did not stop\n");
    std::abort();  // it would run on in an unloaded library
  }
  for (auto& drive : m_drives)
    if (drive->log) std::fclose(drive->log);
}

// A linear search that returns the first drive at that address.
int SimBackend::DriveAt(int adapter, int target) const {
  for (size_t i = 0; i < m_drives.size(); ++i)
    if (m_drives[i]->config.adapter == adapter && m_drives[i]->config.target == target) return static_cast<int>(i);
  return -1;
}

// The adapter count is one more than the highest adapter in use, so drives at 0.1 and 2.0 report 3
// adapters although adapter 1 is empty. With no drives, no adapters are reported.
uint32_t SimBackend::SupportInfo() {
  int adapters = 0;
  for (auto& drive : m_drives) adapters = std::max(adapters, drive->config.adapter + 1);
  return adapters ? MakeSupportInfo(kCompleted, static_cast<uint8_t>(adapters)) : MakeSupportInfo(kNoAdapters, 0);
}

// Each simulated drive reports type 5, matching its INQUIRY answer; type is left untouched when
// there is no drive.
uint8_t SimBackend::DeviceType(int adapter, int target, uint8_t* type) {
  if (DriveAt(adapter, target) < 0) return kNoDevice;
  *type = 5;
  return kCompleted;
}

void SimBackend::Log(const Drive& drive, const std::string& line) {
  if (!drive.log) return;
  std::fprintf(drive.log, "%d.%d %s\n", drive.config.adapter, drive.config.target, line.c_str());
  std::fflush(drive.log);
}

// Opcodes without a delay line get 0. The lane's clock is reset only when the lane was empty, so a
// command queued behind others starts timing when Run ends the one ahead. The caller sees
// kPending, and the end is reported later through m_tracker.Finish.
uint8_t SimBackend::Execute(ExecuteRequest& request) {
  const int index = DriveAt(request.header.hostAdapter, request.target);
  if (index < 0) {
    StoreStatus(request.header, kNoDevice);
    return kNoDevice;
  }
  const Drive& drive = *m_drives[index];
  auto command = m_tracker.Accept(request);
  const auto delay = drive.config.delayMs.find(command->cdb[0]);
  {
    platform::MutexLock lock(m_mutex);
    Log(drive, "cdb " + HexBytes(command->cdb, command->cdbLength));
    Lane& lane = m_lanes[index];
    if (lane.queue.empty()) lane.started = Clock::now();
    lane.queue.push_back({command, delay == drive.config.delayMs.end() ? 0 : delay->second});
  }
  m_changed.NotifyAll();
  return kPending;
}

// The lane is searched only when the tracker has accepted the abort.
uint8_t SimBackend::Abort(ExecuteRequest& request) {
  std::shared_ptr<Command> aborted;
  const uint8_t result = m_tracker.Abort(request, &aborted);
  if (result != kCompleted) return result;
  {
    const int index = DriveAt(request.header.hostAdapter, request.target);
    if (index < 0) return result;
    platform::MutexLock lock(m_mutex);
    Lane& lane = m_lanes[index];
    // A command that would never end ends now; one with a delay runs to its end unseen.
    for (auto it = lane.queue.begin(); it != lane.queue.end(); ++it) {
      if (it->command != aborted) continue;
      Log(*m_drives[index], "abort " + HexBytes(it->command->cdb, 1));
      if (it->delayMs == kNeverMs) {
        // Erasing the front means the next command begins now, so its clock is reset; erasing one
        // further back leaves the front's clock alone.
        const bool front = it == lane.queue.begin();
        lane.queue.erase(it);
        if (front) lane.started = Clock::now();
      }
      break;
    }
  }
  m_changed.NotifyAll();
  return result;
}

// INQUIRY moves the smallest of the allocation length in CDB bytes 3 and 4, the buffer size and
// 36. For example, allocation 0x0024 with a 96-byte buffer moves 36 bytes, and allocation 8 moves
// only the first 8.
Outcome SimBackend::Answer(Drive& drive, Command& command, Clock::time_point now) {
  Outcome outcome;
  switch (command.cdb[0]) {
    case kInquiry: {
      uint8_t answer[kInquiryBytes] = {};
      answer[0] = 5;     // CD or DVD drive
      answer[1] = 0x80;  // removable medium
      answer[2] = 2;
      answer[3] = 2;     // response data format
      // The additional length counts the bytes after byte 4: 36 - 5 = 31.
      answer[4] = kInquiryBytes - 5;
      std::memcpy(answer + 8, drive.config.model->vendor, 8);
      std::memcpy(answer + 16, drive.config.model->product, 16);
      std::memcpy(answer + 32, drive.config.model->revision, 4);
      const size_t allocation = (static_cast<size_t>(command.cdb[3]) << 8) | command.cdb[4];
      const size_t moved = std::min({allocation, command.data.size(), sizeof answer});
      std::memcpy(command.data.data(), answer, moved);
      outcome.bytesMoved = static_cast<uint32_t>(moved);
      return outcome;
    }
    default:
      return drive.recorder->Answer(command, now);
  }
}

// The recorder is asked for driveMicros once, when the command first reaches the front, and the
// value is cached, so the due time stays fixed. For example, started at t with a 200 ms delay and
// 1500 µs gives t + 201.5 ms.
SimBackend::Clock::time_point SimBackend::DueTime(Drive& drive, Lane& lane, Clock::time_point now) {
  Queued& front = lane.queue.front();
  if (front.driveMicros < 0) front.driveMicros = drive.recorder->WaitMicros(*front.command, now);
  return lane.started + std::chrono::milliseconds(front.delayMs) + std::chrono::microseconds(front.driveMicros);
}

// The loop holds m_mutex except while waiting. Each turn ends every due front command in every
// lane, then sleeps until the earliest remaining due time, or without limit when no lane has a
// timed front. A kNeverMs front blocks its lane until Abort erases it.
void SimBackend::Run() {
  platform::MutexLock lock(m_mutex);
  while (!m_stop) {
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    for (size_t i = 0; i < m_drives.size(); ++i) {
      Drive& drive = *m_drives[i];
      Lane& lane = m_lanes[i];
      while (!lane.queue.empty() && lane.queue.front().delayMs != kNeverMs && DueTime(drive, lane, now) <= now) {
        Queued done = std::move(lane.queue.front());
        lane.queue.pop_front();
        // The next command's clock starts at this turn's now.
        lane.started = now;
        const Outcome outcome = Answer(drive, *done.command, Clock::now());
        m_tracker.Finish(done.command, outcome);
      }
      if (!lane.queue.empty() && lane.queue.front().delayMs != kNeverMs) next = std::min(next, DueTime(drive, lane, now));
    }
    if (next == Clock::time_point::max())
      m_changed.Wait(lock);
    else
      m_changed.WaitUntil(lock, next);
  }
}

}  // namespace aspi
