// Sending commands as the families do: waited or polled with bounds, the TEST UNIT READY loop,
// chunk writes at the next writable address, the write-parameters page and the ISRC rules.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "cdrdevice/caller_windows.h"
#include "cdrdevice/scsi_cdr.h"

namespace dravik {

namespace {

// WaitUntilReady tries TEST UNIT READY every 100 ms for at most 60 s in all, and gives each try up
// to 20 s.
constexpr int kReadyRetryMs = 100;
constexpr int kReadyLimitMs = 60 * 1000;
constexpr int kReadyCommandMs = 20000;
// These are the SCSI sense keys NOT READY (2) and UNIT ATTENTION (6); 0x04 is the additional sense
// code that, with NOT READY, marks a unit still becoming ready.
constexpr uint8_t kNotReady = 2;
constexpr uint8_t kUnitAttention = 6;
constexpr uint8_t kBecomingReady = 0x04;
// An ISRC is 12 characters: five letters or digits, then seven digits.
constexpr int kIsrcBytes = 12;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Checks ASCII ranges directly, so the result does not depend on the locale.
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// A lead longer than the CDB buffer is cut to kCdbBytes; length is kept as given, whatever the
// lead's size.
Cdb::Cdb(uint8_t cdbLength, std::initializer_list<uint8_t> lead) : length(cdbLength) {
  std::copy_n(lead.begin(), std::min<size_t>(lead.size(), aspi::kCdbBytes), bytes);
}
Cdb& Cdb::Set(int at, uint8_t value) {
  bytes[at] = value;
  return *this;
}
// Writes big-endian, as SCSI fields are: Put16(7, 0x1234) sets bytes[7] = 0x12 and bytes[8] =
// 0x34, and Put32 chains down through Put24 to Put16. There is no bounds check, so at must leave
// room for the field.
Cdb& Cdb::Put16(int at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
  return *this;
}
Cdb& Cdb::Put24(int at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 16);
  return Put16(at + 1, value);
}
Cdb& Cdb::Put32(int at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 24);
  return Put24(at + 1, value);
}

// Stops at the first byte that fails, so a terminator inside the first 12 bytes rejects the code
// without reading past it.
bool WellFormedIsrc(const char* isrc) {
  if (!isrc) return false;
  for (int i = 0; i < 5; ++i)
    if (!IsLetterOrDigit(isrc[i])) return false;
  for (int i = 5; i < kIsrcBytes; ++i)
    if (!IsDigit(isrc[i])) return false;
  return true;
}

// Reuses m_srb. When dataOut is set, the data-out and event-notify flags replace what PrepareSRB
// set. Returns 1 only if the status after the wait is completed.
int CScsiCdr::Send(const Cdb& cdb, unsigned char* data, uint32_t length, int timeoutMs, bool dataOut) {
  aspi::ExecuteRequest* request = m_srb.get();
  PrepareSRB(request);
  if (dataOut) request->header.flags = aspi::kDataOut | aspi::kEventNotify;
  request->data = data;
  request->dataLength = length;
  request->cdbLength = cdb.length;
  std::copy_n(cdb.bytes, aspi::kCdbBytes, request->cdb);
  const unsigned long sent = SendSRB(request);
  // Any other send status means the request was never queued, so there is nothing to wait for.
  if (sent != aspi::kPending && sent != aspi::kCompleted) return 0;
  WaitForSRB(request, timeoutMs);
  return aspi::LoadStatus(request->header) == aspi::kCompleted;
}

// Builds the request from scratch, always as data-out and without event notification, then polls
// its status. Returns 1 when it completed; on expiry the request is aborted and the status after
// the abort decides.
int CScsiCdr::SendPolled(aspi::ExecuteRequest* request, const Cdb& cdb, unsigned char* data, uint32_t length,
                         int limitMs) {
  using Clock = std::chrono::steady_clock;
  *request = aspi::ExecuteRequest{};
  request->header.command = aspi::kExecuteScsi;
  request->header.flags = aspi::kDataOut;
  request->header.hostAdapter = m_hostAdapter;
  request->target = m_target;
  request->senseLength = 14;
  request->data = data;
  request->dataLength = length;
  request->cdbLength = cdb.length;
  std::copy_n(cdb.bytes, aspi::kCdbBytes, request->cdb);
  const unsigned long sent = SendSRB(request);
  // A request that is neither pending nor done was refused: it did not happen.
  if (sent == aspi::kCompleted) return 1;
  if (sent != aspi::kPending) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  m_waiting = true;
  ToolkitTurns turns;
  while (aspi::LoadStatus(request->header) == aspi::kPending) {
    if (Clock::now() >= deadline) {
      AbortRequest(request);
      break;
    }
    turns.TakeWhenDue();
    // The message queue is served while the drive works, one message per turn.
    DispatchOnePendingMessage();
    // A turn sleeps at most 1 ms: the drive's answer is seen at once without spinning the CPU.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  m_waiting = false;
  // A request supplied by the caller has its sense copied into m_srb, where the waited commands
  // keep theirs.
  if (request != m_srb.get()) std::memcpy(m_srb->sense, request->sense, sizeof request->sense);
  // A reset asked for meanwhile (the user's Cancel) follows now, as after a waited command: the
  // next polled write must not go out first.
  RunHeldReset(request);
  return aspi::LoadStatus(request->header) == aspi::kCompleted;
}

// Retries only while the command ends in error with UNIT ATTENTION, or with NOT READY and code
// 0x04. Any other failure returns 0 at once. A drive becoming ready for 3 s is tried about 30
// times.
int CScsiCdr::WaitUntilReady(uint8_t cdbLength) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReadyLimitMs);
  for (;;) {
    if (Send(Cdb(cdbLength, {0x00}), nullptr, 0, kReadyCommandMs)) return 1;
    const bool becoming = SenseKey() == kNotReady && SenseCode() == kBecomingReady;
    if (aspi::LoadStatus(m_srb->header) != aspi::kError || !(becoming || SenseKey() == kUnitAttention)) return 0;
    // Gives up before a sleep would pass the 60 s deadline.
    if (Clock::now() + std::chrono::milliseconds(kReadyRetryMs) > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kReadyRetryMs));
  }
}

int CScsiCdr::ReadTocInto(uint8_t cdbLength, _trkTime* tracks, _trkTime* total, int n) {
  std::vector<unsigned char> toc(kTocResponseBytes);
  // This is READ TOC (0x43) with the allocation length in bytes 7–8. Only bytesMoved bytes of the
  // answer are parsed.
  if (!Send(Cdb(cdbLength, {0x43}).Put16(7, kTocResponseBytes), toc.data(), kTocResponseBytes, kReadyCommandMs))
    return 0;
  if (tracks && total)
    StoreTOCTimes(toc.data(), m_srb->bytesMoved, tracks, total, n);
  else
    StoreTOC(toc.data(), m_srb->bytesMoved);
  return 1;
}

bool CScsiCdr::HasPendingIsrc() const {
  // All zero bytes means no ISRC is pending.
  return std::any_of(m_pendingIsrc, m_pendingIsrc + kIsrcBytes, [](char c) { return c != 0; });
}

int CScsiCdr::TakeIsrc(const char* isrc) {
  // Clearing first means a rejected or empty code leaves nothing pending.
  std::memset(m_pendingIsrc, 0, sizeof m_pendingIsrc);
  if (!isrc) return 0;
  // A code whose first byte is 0x40, or one of twelve zero bytes, is accepted with nothing
  // pending.
  if (static_cast<unsigned char>(isrc[0]) == 0x40) return 1;
  if (std::all_of(isrc, isrc + kIsrcBytes, [](char c) { return c == 0; })) return 1;
  if (!WellFormedIsrc(isrc)) return 0;
  std::memcpy(m_pendingIsrc, isrc, kIsrcBytes);
  return 1;
}

// The output is zeroed when the drive marks the code invalid or it is malformed.
void CScsiCdr::CopyReadIsrc(const unsigned char* characters, bool valid, char* isrc) {
  if (!isrc) return;
  if (valid && WellFormedIsrc(reinterpret_cast<const char*>(characters)))
    std::memcpy(isrc, characters, kIsrcBytes);
  else
    std::memset(isrc, 0, kIsrcBytes);
}

int CScsiCdr::WriteChunk(unsigned char* data, unsigned long length, int last, bool polled, uint8_t cdbLength,
                         bool atAddress) {
  lockTray(1);
  std::vector<unsigned char> padded;
  // Only the last chunk may be partial; it is zero-padded to whole blocks. With 2,352-byte blocks,
  // 5,000 bytes become 7,056 (three blocks). A partial chunk that is not the last, or an empty
  // one, returns 0 with no error code set.
  if (length % kBlockBytes != 0 || length == 0) {
    if (!last || !data) return 0;
    padded.assign((length + kBlockBytes - 1) / kBlockBytes * kBlockBytes, 0);
    std::memcpy(padded.data(), data, length);
    data = padded.data();
    length = static_cast<unsigned long>(padded.size());
  }
  const uint32_t blocks = static_cast<uint32_t>(length / kBlockBytes);
  // The last chunk goes out as a WRITE like every other: SYNCHRONIZE CACHE carries no data.
  const Cdb cdb = Cdb(cdbLength, {0x2A}).Put32(2, atAddress ? m_nextWritable : 0).Put16(7, blocks);
  const int ok = polled ? SendPolled(m_srb.get(), cdb, data, static_cast<uint32_t>(length), kWriteWaitMs)
                        : Send(cdb, data, static_cast<uint32_t>(length), kWriteWaitMs, true);
  if (!ok) {
    m_lastError = kCdrWriteFailed;
    return 0;
  }
  // The address advances only on success, so a failed chunk can be sent again at the same address.
  if (atAddress) m_nextWritable += blocks;
  return 1;
}

// Fills mode page 0x05 with page length 0x32. In byte 2, the low bits 0x01 select track-at-once
// and bit 0x10 selects test writing. Bytes 14–15 hold the pause length, and byte 32 bit 7 marks
// the ISRC that follows in bytes 33–44. Bytes not set here keep the caller's values.
void CScsiCdr::FillWriteParamsPage(unsigned char* page, int pause, bool isrcWhileSimulating) const {
  page[0] = 0x05;
  page[1] = 0x32;
  page[2] = static_cast<unsigned char>(0x01 | (m_simulatedWrite ? 0x10 : 0));
  page[14] = static_cast<unsigned char>(pause >> 8);
  page[15] = static_cast<unsigned char>(pause);
  // While simulating, the ISRC is sent only if the caller asks for it.
  if (HasPendingIsrc() && (isrcWhileSimulating || !m_simulatedWrite)) {
    page[32] = 0x80;
    std::memcpy(page + 33, m_pendingIsrc, kIsrcBytes);
  }
}

}  // namespace dravik
