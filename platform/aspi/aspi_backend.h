#pragma once
// What carries ASPI requests to drives: real recorders over SG_IO, simulated drives, or a test
// double that the host process installs. SendASPI32Command checks a request's fields and then
// hands it to the backend.
//
// Thread contract: SupportInfo, DeviceType, Execute and Abort are called on the caller's thread,
// possibly from several threads at once; a backend completes requests on threads of its own
// through a RequestTracker (request_tracker.h).
#include <cstdint>

#include "platform/aspi/aspi_request.h"

namespace aspi {

class Backend {
 public:
  virtual ~Backend() = default;
  // The answer of GetASPI32SupportInfo: status kCompleted and the adapter count, or kNoAdapters.
  virtual uint32_t SupportInfo() = 0;
  // kCompleted with the device type stored, or kNoDevice for an empty position.
  virtual uint8_t DeviceType(int adapter, int target, uint8_t* type) = 0;
  // Takes a checked execute request: kPending when accepted (it completes later), or a final
  // status (kNoDevice for an empty position) stored in the request as well.
  virtual uint8_t Execute(ExecuteRequest& request) = 0;
  // kCompleted when the request was outstanding and is now finished as kAborted, else kAbortFailed.
  virtual uint8_t Abort(ExecuteRequest& request) = 0;
};

// A backend with no adapters: TAVORO_ASPI=none, and what is left when no drive was found.
class NoAdaptersBackend : public Backend {
 public:
  uint32_t SupportInfo() override { return MakeSupportInfo(kNoAdapters, 0); }
  uint8_t DeviceType(int, int, uint8_t*) override { return kNoDevice; }
  uint8_t Execute(ExecuteRequest& request) override {
    StoreStatus(request.header, kNoDevice);
    return kNoDevice;
  }
  uint8_t Abort(ExecuteRequest&) override { return kAbortFailed; }
};

// Checks a request's common fields and passes it to the backend; the body of SendASPI32Command.
uint32_t DispatchRequest(Backend& backend, void* request);

}  // namespace aspi
