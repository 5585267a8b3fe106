#pragma once
// A download session's track file, second layout ("TvQT"). While the session runs the file is
// partial: the header with the partial flag and the directory capacity, the directory with room
// for every announced chunk (unused entries zero), the resume trailer with the server's trailer
// word and the track's locator, then the chunks as the server sends them. The end turns it into
// the finished form: header with the count, the used entries and the SHA-1 of both.
//
// A file that a session left behind is continued where the bytes present allow (see
// ScanPartialSession); a file of another trailer word, or one that cannot be continued, is
// emptied and written afresh.
#include <cstdint>
#include <span>
#include <string>

#include "net/session_file_scan.h"
#include "net/track_file_writer.h"

namespace net {

struct SessionDownloadPlan {
  uint32_t capacity = 0;       // directory entries the server announced
  uint32_t expectedTotal = 0;  // bytes of all chunks
  uint32_t trailerWord = 0;    // the server's version of the file
  std::string locator;         // kept in the trailer
};

// The two values that ask the server for the rest of the session.
struct SessionStartValues {
  uint32_t value1 = 0;
  uint32_t value2 = 0;
};

class CSessionDownload : public CTrackFileWriter {
 public:
  // Opens path and prepares it: with resume, continues what it holds when it can; otherwise (or
  // when it cannot) writes the partial form afresh. 0 and the values to send; -49 for a
  // capacity outside 1 to 1024; -6 when the file cannot be opened, -20 when it cannot be written.
  int Start(const std::string& path, const SessionDownloadPlan& plan, bool resume, SessionStartValues* values);
  // A piece of a chunk. Offset 0 starts a new chunk at the aligned end; any other offset
  // continues the last chunk, whose type, sub-id and size must match. 0; -49 (nothing written)
  // for a piece outside its chunk, a continuation without its chunk, a full directory, or a
  // chunk whose size passes the total the server announced (Overran() then tells so); -20 when
  // the file could not be written.
  int WriteChunk(uint16_t type, uint16_t subId, uint32_t size, uint32_t offset, std::span<const uint8_t> data);
  bool FlushFile() { return Flush(); }
  // The session's end: when the count and total equal the directory's and every chunk lies in
  // the file, writes the finished form, syncs it to disk and closes: 0. -49 otherwise, -20 when
  // the finished form could not be written (the partial file stays as it is).
  int Finish(uint32_t chunkCount, uint32_t totalBytes);
  // Closes the file; a partial file stays on disk.
  void Close();

  bool IsFinished() const { return m_finished; }
  // The server sent more than it announced: what the file holds is no part of the track.
  bool Overran() const { return m_overran; }
  bool IsResumed() const { return m_resumed; }
  uint64_t BytesWritten() const { return m_bytesWritten; }
  uint32_t ExpectedTotal() const { return m_plan.expectedTotal; }
  int Progress() const;

 protected:
  bool OnEntryAdded(size_t index) override;

 private:
  bool WritePartialForm();
  bool ContinueFrom(const PartialSessionScan& scan);
  bool WriteEntryAt(uint64_t position, const media::track_chunk_entry& entry);

  SessionDownloadPlan m_plan;
  uint64_t m_bytesWritten = 0;
  bool m_finished = false;
  bool m_overran = false;
  bool m_resumed = false;
};

}  // namespace net
