#pragma once
// The request blocks that Dravik hands to the ASPI transport (libwnaspi32) and that the transport
// completes. Both sides include this one header, so the layout is ours and needs no other.
//
// Thread contract: the caller fills a request and passes it to SendASPI32Command. An accepted
// execute request answers kPending; from then on the transport owns its status, bytes-moved,
// host and target status and sense fields until it stores a final status (release order) and
// then sets the completion event. The caller reads the status with LoadStatus (acquire order)
// and reads the other outputs only after a final status. An execute request that is aborted
// is finished by the abort itself: the transport never touches it or its data buffer again.
#include <cstdint>

namespace platform {
class Event;
}

namespace aspi {

// Command codes.
inline constexpr uint8_t kGetDeviceType = 1;
inline constexpr uint8_t kExecuteScsi = 2;
inline constexpr uint8_t kAbortRequest = 3;

// Status values of a request and of GetASPI32SupportInfo (bits 8 to 15).
inline constexpr uint8_t kPending = 0;
inline constexpr uint8_t kCompleted = 1;
inline constexpr uint8_t kAborted = 2;
inline constexpr uint8_t kAbortFailed = 3;
inline constexpr uint8_t kError = 4;
inline constexpr uint8_t kInvalidCommand = 0x80;
inline constexpr uint8_t kInvalidAdapter = 0x81;
inline constexpr uint8_t kNoDevice = 0x82;
inline constexpr uint8_t kNoAdapters = 0xE8;

// Execute flags.
inline constexpr uint8_t kDataIn = 0x08;
inline constexpr uint8_t kDataOut = 0x10;
inline constexpr uint8_t kEventNotify = 0x40;

// The bus positions a transport offers: adapters 0 to 6 with targets 0 to 6 each.
inline constexpr int kAdapters = 7;
inline constexpr int kTargetsPerAdapter = 7;

inline constexpr int kCdbBytes = 16;
inline constexpr int kSenseBytes = 32;
// SCSI target status of a command that ended with sense data.
inline constexpr uint8_t kCheckCondition = 0x02;

struct RequestHeader {
  uint8_t command = 0;
  uint8_t status = 0;  // through LoadStatus and StoreStatus while a request is outstanding
  uint8_t hostAdapter = 0;
  uint8_t flags = 0;
};

struct ExecuteRequest {
  RequestHeader header;
  uint8_t target = 0;
  uint8_t lun = 0;
  uint8_t senseLength = 0;  // sense bytes wanted, at most kSenseBytes
  uint8_t cdbLength = 0;    // 6, 10, 12 or 16
  uint8_t hostStatus = 0;
  uint8_t targetStatus = 0;
  uint16_t reserved = 0;
  uint32_t dataLength = 0;   // bytes of data
  uint32_t bytesMoved = 0;   // bytes the drive actually transferred, at most dataLength
  unsigned char* data = nullptr;
  platform::Event* completion = nullptr;  // set once the request ends, with kEventNotify
  uint8_t cdb[kCdbBytes] = {};
  uint8_t sense[kSenseBytes] = {};  // fixed-format sense of a command that ended in kError
};

struct DeviceTypeRequest {
  RequestHeader header;
  uint8_t target = 0;
  uint8_t lun = 0;
  uint8_t deviceType = 0;  // peripheral device type; 5 = CD or DVD drive
};

struct AbortRequest {
  RequestHeader header;
  ExecuteRequest* toAbort = nullptr;
};

// Dravik keeps one 256-byte request block per drive object.
inline constexpr int kRequestBlockBytes = 256;
static_assert(sizeof(ExecuteRequest) <= kRequestBlockBytes);

inline uint8_t LoadStatus(const RequestHeader& header) {
  return __atomic_load_n(&header.status, __ATOMIC_ACQUIRE);
}
inline void StoreStatus(RequestHeader& header, uint8_t status) {
  __atomic_store_n(&header.status, status, __ATOMIC_RELEASE);
}

// The status byte of GetASPI32SupportInfo's answer, and its adapter count.
inline uint8_t SupportStatus(uint32_t info) { return static_cast<uint8_t>(info >> 8); }
inline uint8_t SupportAdapterCount(uint32_t info) { return static_cast<uint8_t>(info); }
inline uint32_t MakeSupportInfo(uint8_t status, uint8_t adapters) {
  return (static_cast<uint32_t>(status) << 8) | adapters;
}

// The library's entry points, as Dravik looks them up by name.
using GetSupportInfoFunction = uint32_t();
using SendCommandFunction = uint32_t(void* request);

}  // namespace aspi
