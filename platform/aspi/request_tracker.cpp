/*
 * Keeps the tracker's copies of accepted commands and ties each back to its caller's block. Accept
 * records the pair in both maps. Whichever of Finish or Abort takes the lock first removes the
 * pair, so the other finds nothing and leaves the block alone.
 */
#include "platform/aspi/request_tracker.h"

#include <algorithm>
#include <cstring>

#include "platform/event.h"

namespace aspi {

Outcome CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
  Outcome outcome;
  outcome.status = kError;
  outcome.targetStatus = kCheckCondition;
  // Eighteen bytes: the 8-byte fixed header plus the 10 additional bytes named at offset 7.
  outcome.sense.assign(18, 0);
  outcome.sense[0] = 0x70;  // current error, fixed format
  outcome.sense[2] = key & 0x0F;
  outcome.sense[7] = 10;  // additional sense length
  outcome.sense[12] = asc;
  outcome.sense[13] = ascq;
  return outcome;
}

std::shared_ptr<Command> RequestTracker::Accept(ExecuteRequest& request) {
  auto command = std::make_shared<Command>();
  command->adapter = request.header.hostAdapter;
  command->target = request.target;
  command->cdbLength = request.cdbLength;
  std::memcpy(command->cdb, request.cdb, kCdbBytes);
  command->dataIn = request.header.flags & kDataIn;
  command->dataOut = request.header.flags & kDataOut;
  // Data out is copied now so the caller's buffer is not read later; data in gets a zeroed buffer
  // of dataLength bytes for the drive's answer.
  if (command->dataOut && request.dataLength)
    command->data.assign(request.data, request.data + request.dataLength);
  else
    command->data.assign(request.dataLength, 0);

  platform::MutexLock lock(m_mutex);
  // A block sent again while outstanding replaces its old command, which ends unseen.
  if (auto old = m_outstanding.find(&request); old != m_outstanding.end()) m_callers.erase(old->second.get());
  m_outstanding[&request] = command;
  m_callers[command.get()] = &request;
  StoreStatus(request.header, kPending);
  return command;
}

void RequestTracker::Finish(const std::shared_ptr<Command>& command, const Outcome& outcome) {
  platform::MutexLock lock(m_mutex);
  auto caller = m_callers.find(command.get());
  if (caller == m_callers.end()) return;  // aborted or replaced: the reply stays ours
  ExecuteRequest& request = *caller->second;
  m_callers.erase(caller);
  m_outstanding.erase(&request);

  if (command->dataIn) {
    // At most the smallest of what the drive reported, the caller's buffer and the tracker's copy:
    // 2048 bytes answered into a 1024-byte request gives 1024.
    const uint32_t moved = std::min<uint32_t>({outcome.bytesMoved, request.dataLength,
                                               static_cast<uint32_t>(command->data.size())});
    if (moved) std::memcpy(request.data, command->data.data(), moved);
    request.bytesMoved = moved;
  } else if (command->dataOut && outcome.status == kCompleted) {
    request.bytesMoved = request.dataLength;
  }
  const size_t senseBytes = std::min<size_t>(request.senseLength, outcome.sense.size());
  // The whole sense field is cleared first, so bytes past what this outcome supplies never keep an
  // earlier command's sense.
  std::memset(request.sense, 0, kSenseBytes);
  if (senseBytes) std::memcpy(request.sense, outcome.sense.data(), senseBytes);
  request.targetStatus = outcome.targetStatus;
  request.hostStatus = outcome.hostStatus;
  // The event is read from the block before the final status is stored, since from then on the
  // block belongs to the caller again.
  platform::Event* completion = (request.header.flags & kEventNotify) ? request.completion : nullptr;
  StoreStatus(request.header, outcome.status);
  // Set under the lock: a caller that saw the status and now tears its event down aborts first,
  // and that abort waits here until the event has been set.
  if (completion) completion->Set();
}

uint8_t RequestTracker::Abort(ExecuteRequest& request, std::shared_ptr<Command>* aborted) {
  platform::MutexLock lock(m_mutex);
  auto outstanding = m_outstanding.find(&request);
  if (outstanding == m_outstanding.end()) return kAbortFailed;
  if (aborted) *aborted = outstanding->second;
  m_callers.erase(outstanding->second.get());
  m_outstanding.erase(outstanding);
  // The request's status becomes kAborted, and kCompleted is the abort's own answer.
  StoreStatus(request.header, kAborted);
  return kCompleted;
}

}  // namespace aspi
