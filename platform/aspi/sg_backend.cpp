/*
 * Runs execute requests on recorders through nonblocking SCSI generic descriptors. Execute copies
 * a request into the tracker, writes an sg header whose usr_ptr names a heap InFlight, and files
 * that InFlight in m_inFlight. The poll thread reads the answers, finds each InFlight by usr_ptr
 * and finishes its command through the tracker. The destructor's eventfd write is what ends the
 * poll thread.
 */
#include "platform/aspi/sg_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <scsi/sg.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace aspi {

namespace {

// Long enough for closing a session on a slow recorder; the caller's own wait is the real limit.
constexpr unsigned kDriverTimeoutMs = 20 * 60 * 1000;
// How long the destructor waits for the poll thread to end before aborting the process.
constexpr int kPollerStopMs = 10000;

}  // namespace

// Lives on the heap from Execute until its answer is read, so the command's data buffer and the
// sense buffer the driver writes into keep their addresses meanwhile.
struct SgBackend::InFlight {
  std::shared_ptr<Command> command;
  uint8_t sense[kSenseBytes] = {};
};

SgBackend::SgBackend(std::vector<SgDrive> drives, const std::string& deviceFolder) : m_drives(std::move(drives)) {
  for (const auto& drive : m_drives) {
    const std::string node = deviceFolder + "/" + drive.name;
    const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::fprintf(stderr, "wnaspi32: cannot open %s: %s\n", node.c_str(), std::strerror(errno));
    // Pushed even when -1, so each descriptor stays at the position of its drive.
    m_fds.push_back(fd);
  }
  m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (!m_poller.Start([this] { Poll(); })) {
    // Nothing would answer the drives' commands: they are taken as drives that could not be
    // opened (the process may start no more threads, its user's limit).
    std::fprintf(stderr, "wnaspi32: cannot start the SCSI generic poll thread\n");
    // With every descriptor at -1, DescriptorAt finds none and each Execute answers kNoDevice.
    for (int& fd : m_fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
}

SgBackend::~SgBackend() {
  const uint64_t one = 1;
  // Any write makes the eventfd readable, which ends Poll's loop.
  if (m_wake >= 0 && write(m_wake, &one, sizeof one) < 0) std::perror("wnaspi32: eventfd");
  if (!m_poller.Join(kPollerStopMs)) {
    std::fprintf(stderr, "wnaspi32: the SCSI generic poll thread did not stop\n");
    std::abort();  // it would run on in an unloaded library
  }
  for (int fd : m_fds)
    if (fd >= 0) close(fd);
  if (m_wake >= 0) close(m_wake);
}

uint32_t SgBackend::SupportInfo() {
  if (m_drives.empty()) return MakeSupportInfo(kNoAdapters, 0);
  // One adapter per seven drives, rounded up: 8 drives give 2 adapters.
  return MakeSupportInfo(kCompleted, static_cast<uint8_t>((m_drives.size() + kTargetsPerAdapter - 1) / kTargetsPerAdapter));
}

int SgBackend::DescriptorAt(int adapter, int target) const {
  // Positions run adapter by adapter, so adapter 1, target 2 is position 9.
  const size_t position = static_cast<size_t>(adapter) * kTargetsPerAdapter + target;
  return position < m_fds.size() ? m_fds[position] : -1;
}

uint8_t SgBackend::DeviceType(int adapter, int target, uint8_t* type) {
  const size_t position = static_cast<size_t>(adapter) * kTargetsPerAdapter + target;
  if (position >= m_drives.size()) return kNoDevice;
  *type = 5;
  return kCompleted;
}

uint8_t SgBackend::Execute(ExecuteRequest& request) {
  const int fd = DescriptorAt(request.header.hostAdapter, request.target);
  if (fd < 0) {
    StoreStatus(request.header, kNoDevice);
    return kNoDevice;
  }
  auto flight = std::make_unique<InFlight>();
  flight->command = m_tracker.Accept(request);
  Command& command = *flight->command;

  sg_io_hdr_t header{};
  header.interface_id = 'S';
  header.dxfer_direction = command.dataIn ? SG_DXFER_FROM_DEV : command.dataOut ? SG_DXFER_TO_DEV : SG_DXFER_NONE;
  // A request with no data bytes moves none, whatever its direction flag.
  if (command.data.empty()) header.dxfer_direction = SG_DXFER_NONE;
  header.cmd_len = static_cast<unsigned char>(command.cdbLength);
  header.mx_sb_len = kSenseBytes;
  header.dxfer_len = static_cast<unsigned>(command.data.size());
  header.dxferp = command.data.empty() ? nullptr : command.data.data();
  header.cmdp = command.cdb;
  header.sbp = flight->sense;
  header.timeout = kDriverTimeoutMs;
  // The answer carries this address back, and ReadAnswers looks it up in m_inFlight.
  header.usr_ptr = flight.get();

  // Taken before the write because the poll thread needs this lock to look up an answer, so it
  // cannot miss an InFlight that is not yet filed.
  platform::MutexLock lock(m_mutex);
  if (write(fd, &header, sizeof header) != static_cast<ssize_t>(sizeof header)) {
    Outcome failed;
    failed.status = kError;
    failed.hostStatus = 0xFF;  // the driver refused the request
    m_tracker.Finish(flight->command, failed);
    return kPending;  // already finished: the caller sees the error without waiting
  }
  InFlight* key = flight.get();
  m_inFlight.emplace(key, std::move(flight));
  return kPending;
}

uint8_t SgBackend::Abort(ExecuteRequest& request) {
  // The driver finishes the command by itself; its answer then lands in our own buffers.
  return m_tracker.Abort(request);
}

void SgBackend::ReadAnswers(int fd) {
  for (;;) {
    sg_io_hdr_t header{};
    header.interface_id = 'S';
    // Reads until the nonblocking descriptor has no more answers.
    if (read(fd, &header, sizeof header) != static_cast<ssize_t>(sizeof header)) return;
    std::unique_ptr<InFlight> flight;
    {
      platform::MutexLock lock(m_mutex);
      auto found = m_inFlight.find(static_cast<InFlight*>(header.usr_ptr));
      // An answer whose address is not filed is skipped, and the next one is read.
      if (found == m_inFlight.end()) continue;
      flight = std::move(found->second);
      m_inFlight.erase(found);
    }
    Outcome outcome;
    // Any masked target status, any host error, or a driver error in the low four bits makes the
    // outcome kError.
    const bool good = header.masked_status == 0 && header.host_status == 0 && (header.driver_status & 0x0F) == 0;
    outcome.status = good ? kCompleted : kError;
    outcome.targetStatus = header.status;
    outcome.hostStatus = static_cast<uint8_t>(header.host_status);
    if (header.dxfer_direction == SG_DXFER_FROM_DEV && header.resid >= 0 &&
        static_cast<unsigned>(header.resid) <= header.dxfer_len)
      outcome.bytesMoved = header.dxfer_len - static_cast<unsigned>(header.resid);
    const size_t senseBytes = header.sb_len_wr <= kSenseBytes ? header.sb_len_wr : kSenseBytes;
    outcome.sense.assign(flight->sense, flight->sense + senseBytes);
    // Called outside m_mutex. The tracker drops the outcome when the request was aborted, and the
    // InFlight is freed as this iteration ends.
    m_tracker.Finish(flight->command, outcome);
  }
}

void SgBackend::Poll() {
  std::vector<pollfd> watched;
  watched.push_back({m_wake, POLLIN, 0});
  for (int fd : m_fds)
    if (fd >= 0) watched.push_back({fd, POLLIN, 0});
  for (;;) {
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("wnaspi32: poll");
      return;
    }
    // Slot 0 is the eventfd, and any event on it stops the thread.
    if (watched[0].revents) return;
    for (size_t i = 1; i < watched.size(); ++i) {
      if (watched[i].revents & POLLIN) ReadAnswers(watched[i].fd);
      // A drive that went away: stop watching it (poll skips negative descriptors).
      if (watched[i].revents & (POLLERR | POLLHUP | POLLNVAL)) watched[i].fd = -1;
    }
  }
}

}  // namespace aspi
