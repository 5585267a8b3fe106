#pragma once
// The abstract drive: one object stands for one CD recorder at one host adapter and target and
// talks to it through the ASPI transport, with one request block that every command reuses.
// Each drive family derives its own class and fills in the commands it sends.
//
// Thread contract: a drive object is used by one thread at a time, the caller's. While a command
// is outstanding, the waits dispatch that thread's pending window messages and give its windows'
// toolkit its turns (caller_windows.h), so a message handler, or the handler of the user's input
// where the caller allows input, may run inside a drive operation; it must not start another
// command on the same object (IsWaiting tells), but may ask for a reset, which runs once the
// outstanding command has ended (HoldReset). The transport completes requests on its own threads.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "cdrdevice/cdr_errors.h"
#include "cdrdevice/trk_time.h"
#include "platform/aspi/aspi_request.h"
#include "platform/event.h"
#include "platform/shared_library.h"

namespace dravik {

// Host adapter and target of a drive object that stands for no position (the scan object).
inline constexpr unsigned char kNoPosition = 231;
// The track table: 99 tracks and the lead-out.
inline constexpr int kTocDescriptors = 100;
inline constexpr int kTocDescriptorBytes = 8;
// Records a disc can have: one per track.
inline constexpr int kMaxTrackRecords = 99;
// A READ TOC answer is read into a buffer of this size.
inline constexpr int kTocResponseBytes = 2048;
// One write chunk: 25 blocks of 2,352 bytes.
inline constexpr unsigned long kChunkBytes = 58800;
inline constexpr unsigned long kBlockBytes = 2352;
// Bounds of the waits: a write or a mode page; a flush, track close or fixation.
inline constexpr int kWriteWaitMs = 2 * 60 * 1000;
inline constexpr int kCloseWaitMs = 10 * 60 * 1000;
// A command block built byte by byte; bytes not set are 0.
struct Cdb {
  Cdb(uint8_t length, std::initializer_list<uint8_t> lead);
  Cdb& Set(int at, uint8_t value);
  Cdb& Put16(int at, uint32_t value);
  Cdb& Put24(int at, uint32_t value);
  Cdb& Put32(int at, uint32_t value);
  uint8_t bytes[aspi::kCdbBytes] = {};
  uint8_t length;
};
// An ISRC of twelve characters: 5 letters or digits (country, owner) then 7 digits.
bool WellFormedIsrc(const char* isrc);

// Swaps the two bytes of each 16-bit sample of a buffer in place (bytes / 2 samples): CD audio
// between the drive's and the host's byte order.
void SwapAudioWords(unsigned short* data, int bytes);

// The library-wide flag set by the first INQUIRY that completes; never cleared.
int ScsiDevicePresent();

class CScsiCdr {
 public:
  CScsiCdr(unsigned char hostAdapter, unsigned char target);
  virtual ~CScsiCdr();
  CScsiCdr(const CScsiCdr&) = delete;
  CScsiCdr& operator=(const CScsiCdr&) = delete;

  // The drive interface, in its order. Operations that send commands fail (0, or -1 from
  // getNumTrks) in a family that does not send them yet.
  virtual unsigned long minWrtSize();
  virtual int writeToCurrentTrack(unsigned char* data, unsigned long length, int last);
  virtual int finishWriteToCurrentTrack();
  virtual int readTrackInfo(short track);
  virtual int readTOC(_trkTime* tracks, _trkTime* total);
  virtual int writeTOC();
  virtual int enableSimWrtMode(int on);
  virtual int enableWriteTAOMode();
  virtual int getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length);
  virtual int getTrackTimeLen(short track, _trkTime* time);
  virtual int getNumTrks();
  virtual int getDiscInfo(int* flags, int* tracks, _trkTime* times);
  virtual int setWrtSpeed(int factor);
  virtual int getAllWrtSpeeds(int* factors) = 0;
  virtual int setISRCcode(const char* isrc);
  virtual int readISRCcode(short track, char* isrc);
  virtual int setUPCcode(const char* upc);
  virtual int readUPCcode(char* upc);
  virtual int readRawAudio(unsigned long start, unsigned char* buffer, unsigned short length);
  virtual int rawReadReady();
  virtual int lockTray(int lock);
  virtual int reset(int eject);
  virtual int displayCurrentSense();
  virtual int kbpsToSpeed(int kbps);
  virtual int speedToKbps(int factor);
  virtual void trackTimeFromTOC(short index, _trkTime* time);
  // The room on the disc in blocks: its capacity (the start of the last possible lead-out; 0
  // when the drive does not report it) and the next writable address (where the next track
  // starts, its pause included). 1 when at least the next writable address was read.
  virtual int getDiscSpace(unsigned long* capacity, unsigned long* nextWritable);

  // Loads the transport once; 1 when it is usable.
  int LoadASPI();
  int AspiReady() const { return m_aspiReady; }
  // Returns the last error code and clears it.
  int getLastError();
  // INQUIRY of the position given through the pointers and matching against the model table:
  // 1 with the row on a match.
  int InquiryDevice(unsigned short* model, unsigned char* hostAdapter, unsigned char* target);

  // A written chunk locked the tray and nothing has released it since.
  bool TrayLocked() const { return m_trayLocked != 0; }
  // True while a command of this object is outstanding (its wait is dispatching messages).
  bool IsWaiting() const { return m_waiting; }
  // Asks for reset (eject) once the outstanding command has ended; that command then fails.
  void HoldReset(int eject);

  // Track table from a READ TOC answer of bytesMoved bytes (at most kTocResponseBytes).
  void StoreTOC(const unsigned char* tocData, uint32_t bytesMoved);
  void StoreTOCTimes(const unsigned char* tocData, uint32_t bytesMoved, _trkTime* tracks, _trkTime* total, int n);
  int TocEntries() const { return m_tocEntries; }

  static unsigned char* SwapBytes(unsigned char* p, short size);
  static long GetBE32(const unsigned char* p);

 protected:
  void PrepareSRB(aspi::ExecuteRequest* request);
  unsigned long SendSRB(aspi::ExecuteRequest* request);
  // Waits for the request to end (timeoutMs -1: no limit, in slices that dispatch messages). A
  // finite wait that runs out aborts the request, which then counts as failed.
  void WaitForSRB(aspi::ExecuteRequest* request, int timeoutMs);
  int MatchModel(unsigned short* model, unsigned char* hostAdapter, unsigned char* target);
  // Prepares the request block, sends the CDB with data in (or flags as given) and waits: 1 when
  // the command completed without error. The outcome stays in the request block.
  int ExecuteCommand(std::initializer_list<uint8_t> cdb, unsigned char* data, uint32_t length, int timeoutMs,
                     uint8_t flags = aspi::kDataIn | aspi::kEventNotify);
  // The steps every family's getDiscInfo ends with once it has the flag word and the count:
  // at most kMaxTrackRecords records, from the track table when the disc has a TOC (0x80) and
  // timesFromTable, else from getTrackTimeLen.
  int FinishDiscInfo(int word, int count, int* flags, int* tracks, _trkTime* times, bool timesFromTable);
  bool InSpeedRange(int factor) const { return factor >= 0 && factor <= m_maxSpeedFactor; }
  // Fills factors with the listed speed factors; 0 when factors is null.
  static int ListSpeeds(int* factors, std::initializer_list<int> listed);

  aspi::ExecuteRequest* Request() { return m_srb.get(); }

  // Sends a command on the object's request block and waits for it (bounded): 1 when it
  // completed without error. dataOut sends the buffer to the drive.
  int Send(const Cdb& cdb, unsigned char* data, uint32_t length, int timeoutMs, bool dataOut = false);
  // Sends a command whose completion is polled instead of waited for, on request (the object's
  // block or a separate one), dispatching one window message and sleeping up to 1 ms a turn;
  // the wait ends after limitMs with an abort. A reset held meanwhile runs once it has ended,
  // and the command then fails. 1 when it completed without error.
  int SendPolled(aspi::ExecuteRequest* request, const Cdb& cdb, unsigned char* data, uint32_t length, int limitMs);
  // TEST UNIT READY until the drive is ready: repeated 100 ms apart while the drive becomes
  // ready (2/04/xx) or reports a unit attention, for 60 s at most. 1 when ready.
  int WaitUntilReady(uint8_t cdbLength);
  // PREVENT/ALLOW MEDIUM REMOVAL with a command block of cdbLength bytes, lock 1 or 0, waiting
  // at most timeoutMs. A lock already in place is not asked again; a drive that let the wait run
  // out is asked no more by this object (a lock then fails and an unlock has nothing to undo).
  int SendTrayLock(int lock, uint8_t cdbLength, int timeoutMs);
  // The last command's wait ran out and the command was aborted.
  bool LastWaitTimedOut() const;
  // Sense key, additional sense code and qualifier of the last failed command of the object.
  uint8_t SenseKey() const { return m_srb->sense[2] & 0x0F; }
  uint8_t SenseCode() const { return m_srb->sense[12]; }
  // READ TOC (format 0, from track 0) into the track table, and with both pointers the times of
  // n tracks: 1 when the drive answered.
  int ReadTocInto(uint8_t cdbLength, _trkTime* tracks, _trkTime* total, int n);
  // The pending ISRC is set (not none).
  bool HasPendingIsrc() const;
  // Takes an ISRC for the next track: 40h first or twelve zero bytes mean none; anything else
  // must be well-formed. 1 when taken; 0 (and none pending) when malformed.
  int TakeIsrc(const char* isrc);
  // Copies a track's ISRC read from the drive: the characters when valid, else zeros.
  static void CopyReadIsrc(const unsigned char* characters, bool valid, char* isrc);
  // Writes one chunk with WRITE(10) in a command block of cdbLength bytes (a last chunk
  // zero-filled to whole blocks), polled or waited: at the next writable address, which then
  // advances, or appended by the drive (atAddress false). A failure sets error 7.
  int WriteChunk(unsigned char* data, unsigned long length, int last, bool polled, uint8_t cdbLength, bool atAddress);
  // The write-parameters page 5 (52 bytes from its code): track-at-once, test write when
  // simulated, the audio pause, and the pending ISRC marked valid when there is one and
  // isrcOnlyReal is not set while simulating.
  void FillWriteParamsPage(unsigned char* page, int pause, bool isrcWhileSimulating) const;
  // The next block a chunk of the open track is written to.
  uint32_t m_nextWritable = 0;

  // Members of the machinery, in their order.
  platform::Event m_completion{false, false};
  uint32_t m_waitState = 0;
  int m_tocEntries = 0;
  unsigned char m_toc[kTocDescriptors][kTocDescriptorBytes] = {};
  std::unique_ptr<aspi::ExecuteRequest> m_srb;
  unsigned char m_hostAdapter;
  unsigned char m_target;
  int m_trayLocked = 0;
  bool m_trayLockUnanswered = false;  // a lock or unlock once let its wait run out
  int m_lastError = kCdrNoError;
  std::unique_ptr<platform::SharedLibrary> m_aspiModule;
  aspi::SendCommandFunction* m_sendCommand = nullptr;
  aspi::GetSupportInfoFunction* m_getSupportInfo = nullptr;

  // What every family keeps: the speed range, the simulated-write choice, the pending ISRC.
  int m_maxSpeedFactor = 2;
  int m_simulatedWrite = 0;
  char m_pendingIsrc[12] = {};

 private:
  void AbortRequest(aspi::ExecuteRequest* request);
  void RunHeldReset(aspi::ExecuteRequest* interrupted);

  int m_aspiReady = 0;
  bool m_sentAny = false;  // the object's request block went to the transport: abort it before the event goes away
  bool m_waiting = false;
  int m_heldReset = -1;  // the eject argument of a held reset; -1: none
};

}  // namespace dravik
