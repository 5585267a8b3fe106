#pragma once
// The commands a backend has accepted and not yet finished. Each command runs on the tracker's
// own copy of its CDB and data, so a reply that arrives after the caller gave up (an abort, a
// finite wait that ran out) lands in the tracker's buffer and never in the caller's.
//
// Thread contract: every member may be called from any thread. Finish and Abort exclude each
// other, so a request is either completed whole (data, sense, status, then its event) or
// aborted, never both; after either, the caller's request block and buffer are not touched.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/aspi/aspi_request.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace aspi {

// One accepted command as the backend sees it.
struct Command {
  int adapter = 0;
  int target = 0;
  uint8_t cdb[kCdbBytes] = {};
  int cdbLength = 0;
  bool dataIn = false;
  bool dataOut = false;
  std::vector<unsigned char> data;  // data out as the caller gave it; data in as the drive answers
};

// What a drive answered.
struct Outcome {
  uint8_t status = kCompleted;
  uint8_t targetStatus = 0;
  uint8_t hostStatus = 0;
  uint32_t bytesMoved = 0;  // of Command::data, data in only
  std::vector<uint8_t> sense;
};

// The fixed-format sense of a CHECK CONDITION: key, additional sense code and qualifier.
Outcome CheckCondition(uint8_t key, uint8_t asc, uint8_t ascq);

class RequestTracker {
 public:
  // Copies the request into a new command, marks the request pending and remembers it.
  std::shared_ptr<Command> Accept(ExecuteRequest& request);
  // Delivers the outcome unless the command was aborted: data in, sense, status, then the event.
  void Finish(const std::shared_ptr<Command>& command, const Outcome& outcome);
  // Finishes an outstanding request as kAborted: kCompleted, or kAbortFailed when it is not
  // outstanding (never sent, or already finished). The aborted command is stored in aborted.
  uint8_t Abort(ExecuteRequest& request, std::shared_ptr<Command>* aborted = nullptr);

 private:
  platform::Mutex m_mutex;
  // Outstanding requests by the caller's block; the command is the tracker's own copy.
  std::unordered_map<ExecuteRequest*, std::shared_ptr<Command>> m_outstanding GUARDED_BY(m_mutex);
  std::unordered_map<const Command*, ExecuteRequest*> m_callers GUARDED_BY(m_mutex);
};

}  // namespace aspi
