#pragma once
// Test helper: execute requests sent straight to a backend, waited for on their own event.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/aspi/aspi_backend.h"
#include "platform/event.h"

namespace aspitest {

struct SentCommand {
  aspi::ExecuteRequest request;
  platform::Event done{false, false};
  std::vector<unsigned char> buffer;

  SentCommand(int adapter, int target, std::initializer_list<uint8_t> cdb, uint32_t dataLength, uint8_t fill = 0) {
    request.header.command = aspi::kExecuteScsi;
    request.header.hostAdapter = static_cast<uint8_t>(adapter);
    request.header.flags = aspi::kDataIn | aspi::kEventNotify;
    request.target = static_cast<uint8_t>(target);
    request.senseLength = 14;
    request.cdbLength = static_cast<uint8_t>(cdb.size());
    std::memcpy(request.cdb, cdb.begin(), cdb.size());
    buffer.assign(dataLength, fill);
    request.data = dataLength ? buffer.data() : nullptr;
    request.dataLength = dataLength;
    request.completion = &done;
  }
  uint32_t Send(aspi::Backend& backend) { return aspi::DispatchRequest(backend, &request); }
  uint8_t Status() const { return aspi::LoadStatus(request.header); }
  // Waits for the completion event; the status once it came, or kPending after timeoutMs.
  uint8_t WaitDone(int timeoutMs = 5000) {
    if (Status() != aspi::kPending) return Status();
    done.Wait(timeoutMs);
    return Status();
  }
};

inline uint8_t Abort(aspi::Backend& backend, aspi::ExecuteRequest& target) {
  aspi::AbortRequest abort;
  abort.header.command = aspi::kAbortRequest;
  abort.toAbort = &target;
  return static_cast<uint8_t>(aspi::DispatchRequest(backend, &abort));
}

}  // namespace aspitest
