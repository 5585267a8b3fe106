#include "platform/aspi/sim_backend.h"

#include <algorithm>
#include <cstring>

namespace aspi {

namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr int kInquiryBytes = 36;
constexpr int kWorkerStopMs = 10000;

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
  m_worker.Start([this] {
    platform::NameCurrentThread(kSimWorkerThreadName);
    Run();
  });
}

SimBackend::~SimBackend() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (!m_worker.Join(kWorkerStopMs)) {
    std::fprintf(stderr, "wnaspi32: the simulated bus did not stop\n");
    std::abort();  // it would run on in an unloaded library
  }
  for (auto& drive : m_drives)
    if (drive->log) std::fclose(drive->log);
}

SimBackend::Drive* SimBackend::DriveAt(int adapter, int target) {
  for (auto& drive : m_drives)
    if (drive->config.adapter == adapter && drive->config.target == target) return drive.get();
  return nullptr;
}

uint32_t SimBackend::SupportInfo() {
  int adapters = 0;
  for (auto& drive : m_drives) adapters = std::max(adapters, drive->config.adapter + 1);
  return adapters ? MakeSupportInfo(kCompleted, static_cast<uint8_t>(adapters)) : MakeSupportInfo(kNoAdapters, 0);
}

uint8_t SimBackend::DeviceType(int adapter, int target, uint8_t* type) {
  if (!DriveAt(adapter, target)) return kNoDevice;
  *type = 5;
  return kCompleted;
}

void SimBackend::Log(Drive& drive, const std::string& line) {
  if (!drive.log) return;
  std::fprintf(drive.log, "%d.%d %s\n", drive.config.adapter, drive.config.target, line.c_str());
  std::fflush(drive.log);
}

uint8_t SimBackend::Execute(ExecuteRequest& request) {
  Drive* drive = DriveAt(request.header.hostAdapter, request.target);
  if (!drive) {
    StoreStatus(request.header, kNoDevice);
    return kNoDevice;
  }
  auto command = m_tracker.Accept(request);
  const auto delay = drive->config.delayMs.find(command->cdb[0]);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Log(*drive, "cdb " + HexBytes(command->cdb, command->cdbLength));
    if (drive->queue.empty()) drive->started = Clock::now();
    drive->queue.push_back({command, delay == drive->config.delayMs.end() ? 0 : delay->second});
  }
  m_changed.notify_all();
  return kPending;
}

uint8_t SimBackend::Abort(ExecuteRequest& request) {
  std::shared_ptr<Command> aborted;
  const uint8_t result = m_tracker.Abort(request, &aborted);
  if (result != kCompleted) return result;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Drive* drive = DriveAt(request.header.hostAdapter, request.target);
    if (!drive) return result;
    // A command that would never end ends now; one with a delay runs to its end unseen.
    for (auto it = drive->queue.begin(); it != drive->queue.end(); ++it) {
      if (it->command != aborted) continue;
      Log(*drive, "abort " + HexBytes(it->command->cdb, 1));
      if (it->delayMs == kNeverMs) {
        const bool front = it == drive->queue.begin();
        drive->queue.erase(it);
        if (front) drive->started = Clock::now();
      }
      break;
    }
  }
  m_changed.notify_all();
  return result;
}

Outcome SimBackend::Answer(Drive& drive, Command& command, Clock::time_point now) {
  Outcome outcome;
  switch (command.cdb[0]) {
    case kInquiry: {
      uint8_t answer[kInquiryBytes] = {};
      answer[0] = 5;     // CD or DVD drive
      answer[1] = 0x80;  // removable medium
      answer[2] = 2;
      answer[3] = 2;     // response data format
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

SimBackend::Clock::time_point SimBackend::DueTime(Drive& drive, Clock::time_point now) {
  Queued& front = drive.queue.front();
  if (front.driveMicros < 0) front.driveMicros = drive.recorder->WaitMicros(*front.command, now);
  return drive.started + std::chrono::milliseconds(front.delayMs) + std::chrono::microseconds(front.driveMicros);
}

void SimBackend::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop) {
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    for (auto& drive : m_drives) {
      while (!drive->queue.empty() && drive->queue.front().delayMs != kNeverMs && DueTime(*drive, now) <= now) {
        Queued done = std::move(drive->queue.front());
        drive->queue.pop_front();
        drive->started = now;
        const Outcome outcome = Answer(*drive, *done.command, Clock::now());
        m_tracker.Finish(done.command, outcome);
      }
      if (!drive->queue.empty() && drive->queue.front().delayMs != kNeverMs)
        next = std::min(next, DueTime(*drive, now));
    }
    if (next == Clock::time_point::max())
      m_changed.wait(lock);
    else
      m_changed.wait_until(lock, next);
  }
}

}  // namespace aspi
