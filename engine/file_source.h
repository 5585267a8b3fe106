#pragma once
// The source that reads a byte range of a local file into its output ring buffer. The track
// file reader, the MP3 file source and the WAV reader derive from it: they read the header
// (ReadHeader sets the data offset and length and the song file count) and may replace the
// pump (PushChunk).
//
// Threads: Open, Prepare, SetStartPosition, Stop and Close run on the media object's caller
// while the chain is stopped. The pump runs on that thread in Prepare and then on the
// consumer's thread through OnSpaceAvailable, never on two threads at once.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/serial_runner.h"
#include "engine/source_element.h"
#include "foundation/file_io.h"

namespace media {
class CSealtoneRecord;  // the verified Sealtone marks of a file, defined with the readers
}

namespace engine {

class CFileSource : public CSourceElement {
 public:
  explicit CFileSource(CMediaObject* owner) : CSourceElement(owner) {}
  ~CFileSource() override;

  // Seeks to the data offset plus the start position, pushes the first chunk and tells the
  // owner OnElementRunState. kErrMissing without an open file, kErrNoRingBuffer without an
  // output buffer, kErrNoSongFile without a song file.
  int Prepare() override;
  int Close() override;
  void OnSpaceAvailable() override;
  int GetDataLength() override { return static_cast<int>(m_dataLength); }

  // Closes, opens path for reading and returns ReadHeader's result; kErrFileOpenFailed when the
  // file does not open. The flag is for derived readers.
  virtual int Open(const std::string& path, int flag);
  // Whether the next opens refuse what is not a regular file (kErrFileOpenFailed), such as a
  // FIFO that would keep the open waiting for a writer. They do unless a reader says otherwise:
  // every reader's file comes from the user's folders, a list or a server's name.
  void SetRegularFilesOnly(bool only) { m_regularFilesOnly = only; }
  // Reads the file's header; derived readers implement it.
  virtual int ReadHeader();
  virtual media::CSealtoneRecord* GetSealtoneRecord() { return m_sealtoneRecord.get(); }
  virtual int HasSealtoneMarks() { return m_hasMarks ? 1 : 0; }
  // Moves file data into the output buffer: one round, run through the serial pump. Writes
  // only while more than a quarter of the buffer (at most 8192 bytes) is writable or the rest
  // fits, filling each contiguous free span at once; sets end of data after the last byte.
  virtual void PushChunk();
  // Sees each chunk in place before it is committed; derived readers implement it.
  virtual int OnChunk(uint8_t* data, size_t length);

 protected:
  // Runs PushChunk on this thread unless it runs elsewhere, which then runs it once more.
  void Pump();
  // Opens m_file (made when missing) for reading path, as SetRegularFilesOnly asks; false when
  // it does not open.
  bool OpenFile(const std::string& path);
  // How much the opens that follow read ahead (the file object's opening read; a whole block
  // unless a reader asks for less).
  void SetOpeningReadSize(size_t bytes) { m_openingReadSize = bytes; }
  // What a reader whose header is short reads at the open: one page, which holds the headers
  // of a WAV or MP3 file; the audio is then read in whole blocks as it plays.
  static constexpr size_t kHeaderPage = 4096;

  std::unique_ptr<foundation::CFileIO> m_file;
  uint32_t m_dataOffset = 0;
  uint32_t m_dataLength = 0;
  // Owned by the pump.
  uint32_t m_remaining = 0;
  bool m_endOfDataSent = false;
  std::shared_ptr<media::CSealtoneRecord> m_sealtoneRecord;
  bool m_hasMarks = false;

 private:
  size_t m_openingReadSize = foundation::CFileIO::kBlockSize;
  SerialRunner m_pump;
  bool m_regularFilesOnly = true;
};

// The least free space, in bytes, that a pump waits for before it writes: 8192, or a quarter of
// a smaller buffer, so that small buffers never stall.
size_t PumpThreshold(size_t capacity);

}  // namespace engine
