#include "cdrdevice/scsi_cdr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "cdrdevice/model_table.h"
#include "cdrdevice/caller_windows.h"

namespace dravik {

namespace {

constexpr uint32_t kStateWaiting = 128;
constexpr uint32_t kStateSignaled = 0;
constexpr uint32_t kStateTimedOut = 258;
constexpr int kSliceMs = 500;
constexpr int kInquiryTimeoutMs = 10000;
constexpr int kInquiryBytes = 36;
constexpr int kInquiryAnswerBytes = 32;  // the allocation length INQUIRY asks for
constexpr uint8_t kSenseLength = 14;

std::atomic<int> g_scsiDevicePresent{0};

}  // namespace

int ScsiDevicePresent() { return g_scsiDevicePresent.load(); }

CScsiCdr::CScsiCdr(unsigned char hostAdapter, unsigned char target)
    : m_srb(std::make_unique<aspi::ExecuteRequest>()), m_hostAdapter(hostAdapter), m_target(target) {}

CScsiCdr::~CScsiCdr() {
  // An abort waits for a completion that is being delivered, so the event outlives it. A request
  // that has ended needs none (and at process exit the transport may be gone already).
  if (m_sentAny && aspi::LoadStatus(m_srb->header) == aspi::kPending) AbortRequest(m_srb.get());
  m_sendCommand = nullptr;
  m_getSupportInfo = nullptr;
  m_aspiModule.reset();
}

int CScsiCdr::LoadASPI() {
  if (m_aspiModule) return m_aspiReady;
  m_aspiModule = platform::SharedLibrary::Load("wnaspi32.dll");
  if (!m_aspiModule) return 0;
  m_sendCommand = m_aspiModule->Function<aspi::SendCommandFunction>("SendASPI32Command");
  m_getSupportInfo = m_aspiModule->Function<aspi::GetSupportInfoFunction>("GetASPI32SupportInfo");
  if (!m_sendCommand || !m_getSupportInfo) return 0;
  m_aspiReady = aspi::SupportStatus(m_getSupportInfo()) == aspi::kCompleted;
  return m_aspiReady;
}

int CScsiCdr::getLastError() {
  const int error = m_lastError;
  m_lastError = kCdrNoError;
  return error;
}

void CScsiCdr::PrepareSRB(aspi::ExecuteRequest* request) {
  *request = aspi::ExecuteRequest{};
  request->header.command = aspi::kExecuteScsi;
  request->header.flags = aspi::kDataIn | aspi::kEventNotify;
  request->completion = &m_completion;
  request->header.hostAdapter = m_hostAdapter;
  request->target = m_target;
  request->senseLength = kSenseLength;
  m_completion.Reset();
  m_waitState = kStateWaiting;
}

unsigned long CScsiCdr::SendSRB(aspi::ExecuteRequest* request) {
  // Without a transport the request is refused: reporting it pending would wait out its limit.
  if (!m_sendCommand) {
    aspi::StoreStatus(request->header, aspi::kNoDevice);
    return aspi::kNoDevice;
  }
  if (request == m_srb.get()) m_sentAny = true;
  return m_sendCommand(request);
}

void CScsiCdr::AbortRequest(aspi::ExecuteRequest* request) {
  if (!m_sendCommand) return;
  aspi::AbortRequest abort;
  abort.header.command = aspi::kAbortRequest;
  abort.header.hostAdapter = request->header.hostAdapter;
  abort.toAbort = request;
  m_sendCommand(&abort);
}

void CScsiCdr::WaitForSRB(aspi::ExecuteRequest* request, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  m_waitState = kStateWaiting;
  if (aspi::LoadStatus(request->header) == aspi::kPending) {
    const bool unlimited = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    m_waiting = true;
    ToolkitTurns turns;
    while (m_waitState != kStateSignaled && m_waitState != kStateTimedOut) {
      // Long finite waits go in slices too, so the caller's windows keep running; within a slice
      // they are painted (and answer) at the toolkit's turns.
      int64_t sliceMs = kSliceMs;
      if (!unlimited)
        sliceMs = std::clamp<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0,
                                      kSliceMs);
      const bool signaled = turns.Wait(m_completion, sliceMs);
      m_waitState = signaled ? kStateSignaled : kStateTimedOut;
      DispatchOnePendingMessage();
      const bool pending = aspi::LoadStatus(request->header) == aspi::kPending;
      // A wake-up left over from an earlier request of this block, or a slice of an unlimited
      // wait that ran out: go on waiting.
      if (pending) m_waitState = kStateWaiting;
      if (!pending) m_waitState = kStateSignaled;
      if (pending && !unlimited && Clock::now() >= deadline) m_waitState = kStateTimedOut;
    }
    m_waiting = false;
    // The transport never touches the request or its buffer after the abort.
    if (m_waitState == kStateTimedOut) AbortRequest(request);
  }
  m_completion.Reset();
  RunHeldReset(request);
}

bool CScsiCdr::LastWaitTimedOut() const { return m_waitState == kStateTimedOut; }

int CScsiCdr::SendTrayLock(int lock, uint8_t cdbLength, int timeoutMs) {
  // Asking again would wait out the bound once more for every chunk of every track.
  if (m_trayLockUnanswered) return lock ? 0 : 1;
  if (lock == 1 && m_trayLocked) return 1;
  if (!Send(Cdb(cdbLength, {0x1E, 0, 0, 0, static_cast<uint8_t>(lock ? 1 : 0)}), nullptr, 0, timeoutMs)) {
    if (LastWaitTimedOut()) m_trayLockUnanswered = true;
    return 0;
  }
  m_trayLocked = lock ? 1 : 0;
  return 1;
}

void CScsiCdr::HoldReset(int eject) { m_heldReset = eject ? 1 : 0; }

void CScsiCdr::RunHeldReset(aspi::ExecuteRequest* interrupted) {
  if (m_heldReset < 0 || m_waiting) return;
  const int eject = m_heldReset;
  m_heldReset = -1;
  reset(eject);
  // The interrupted command's block now holds the reset's outcome: the command counts as failed.
  aspi::StoreStatus(interrupted->header, aspi::kAborted);
}

int CScsiCdr::ExecuteCommand(std::initializer_list<uint8_t> cdb, unsigned char* data, uint32_t length,
                             int timeoutMs, uint8_t flags) {
  aspi::ExecuteRequest* request = m_srb.get();
  PrepareSRB(request);
  request->header.flags = flags;
  request->data = data;
  request->dataLength = length;
  request->cdbLength = static_cast<uint8_t>(std::min<size_t>(cdb.size(), aspi::kCdbBytes));
  std::copy_n(cdb.begin(), request->cdbLength, request->cdb);
  const unsigned long sent = SendSRB(request);
  if (sent != aspi::kPending && sent != aspi::kCompleted) return 0;
  WaitForSRB(request, timeoutMs);
  return aspi::LoadStatus(request->header) == aspi::kCompleted;
}

int CScsiCdr::InquiryDevice(unsigned short* model, unsigned char* hostAdapter, unsigned char* target) {
  unsigned char answer[kInquiryBytes] = {};
  aspi::ExecuteRequest* request = m_srb.get();
  PrepareSRB(request);
  request->data = answer;
  request->dataLength = kInquiryBytes;
  request->cdbLength = 6;
  request->cdb[0] = 0x12;
  request->cdb[4] = kInquiryAnswerBytes;
  request->header.hostAdapter = *hostAdapter;
  request->target = *target;
  const unsigned long sent = SendSRB(request);
  if (sent != aspi::kPending && sent != aspi::kCompleted) return 0;
  WaitForSRB(request, kInquiryTimeoutMs);
  if (aspi::LoadStatus(request->header) != aspi::kCompleted) return 0;
  g_scsiDevicePresent = 1;
  return MatchModel(model, hostAdapter, target);
}

int CScsiCdr::MatchModel(unsigned short* model, unsigned char* hostAdapter, unsigned char* target) {
  const aspi::ExecuteRequest* request = m_srb.get();
  // A short answer leaves the product incomplete: it matches nothing.
  if (request->bytesMoved < kInquiryAnswerBytes || !request->data) return 0;
  const char* answer = reinterpret_cast<const char*>(request->data);
  const char* vendor = answer + 8;
  const char* product = answer + 16;
  size_t productLength = 16;
  while (productLength > 0 && (product[productLength - 1] == ' ' || product[productLength - 1] == '\t' ||
                               product[productLength - 1] == '\0'))
    --productLength;
  for (int row = 0; row < kModelCount; ++row) {
    const ModelRow& model_row = *ModelAt(row);
    const size_t vendorLength = std::strlen(model_row.vendor);
    const size_t rowProductLength = std::strlen(model_row.product);
    if (vendorLength > 8 || std::memcmp(vendor, model_row.vendor, vendorLength) != 0) continue;
    if (rowProductLength > productLength || std::memcmp(product, model_row.product, rowProductLength) != 0) continue;
    *model = static_cast<unsigned short>(row);
    *hostAdapter = request->header.hostAdapter;
    *target = request->target;
    return 1;
  }
  return 0;
}

}  // namespace dravik
