/*
 * Checks a request block's command code and common fields, then passes it to the backend. Each
 * failure found here is stored as the block's status and also returned, so the caller reads the
 * same answer either way.
 */
#include "platform/aspi/aspi_backend.h"

namespace aspi {

namespace {

uint8_t Finish(RequestHeader& header, uint8_t status) {
  StoreStatus(header, status);
  return status;
}

bool ValidPosition(int adapter, int target) {
  return adapter >= 0 && adapter < kAdapters && target >= 0 && target < kTargetsPerAdapter;
}

uint8_t Execute(Backend& backend, ExecuteRequest& request) {
  // An adapter number past the bus is kInvalidAdapter. A target outside the bus, or any LUN but 0,
  // is kNoDevice, as an empty position would be.
  if (request.header.hostAdapter >= kAdapters) return Finish(request.header, kInvalidAdapter);
  if (!ValidPosition(request.header.hostAdapter, request.target) || request.lun != 0)
    return Finish(request.header, kNoDevice);
  const bool in = request.header.flags & kDataIn;
  const bool out = request.header.flags & kDataOut;
  const bool sizeOk = request.cdbLength >= 6 && request.cdbLength <= kCdbBytes;
  const bool dataOk = request.dataLength == 0 || request.data != nullptr;
  const bool notifyOk = !(request.header.flags & kEventNotify) || request.completion != nullptr;
  if ((in && out) || !sizeOk || !dataOk || !notifyOk) return Finish(request.header, kInvalidCommand);
  // Sense wanted beyond the block's 32-byte field is cut to 32, and the outputs are cleared so a
  // backend that answers at once starts from zero.
  if (request.senseLength > kSenseBytes) request.senseLength = kSenseBytes;
  request.bytesMoved = 0;
  request.hostStatus = 0;
  request.targetStatus = 0;
  return backend.Execute(request);
}

}  // namespace

uint32_t DispatchRequest(Backend& backend, void* block) {
  // A null block has no header to store into, so this status is only returned.
  if (!block) return kInvalidCommand;
  auto& header = *static_cast<RequestHeader*>(block);
  switch (header.command) {
    case kExecuteScsi:
      return Execute(backend, *static_cast<ExecuteRequest*>(block));
    case kGetDeviceType: {
      auto& request = *static_cast<DeviceTypeRequest*>(block);
      if (header.hostAdapter >= kAdapters) return Finish(header, kInvalidAdapter);
      if (!ValidPosition(header.hostAdapter, request.target) || request.lun != 0) return Finish(header, kNoDevice);
      return Finish(header, backend.DeviceType(header.hostAdapter, request.target, &request.deviceType));
    }
    case kAbortRequest: {
      auto& request = *static_cast<AbortRequest*>(block);
      if (!request.toAbort) return Finish(header, kInvalidCommand);
      return Finish(header, backend.Abort(*request.toAbort));
    }
    default:
      return Finish(header, kInvalidCommand);
  }
}

}  // namespace aspi
