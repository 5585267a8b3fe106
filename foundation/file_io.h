#pragma once
// The program's file object. Results are the class's own codes below, not engine error codes.
//
// A regular file opened for reading is read by offset: its first block is read at the open, and
// reads are served from it and from one more block held in memory, so that a reader probing a
// header (jumping to the tail tag and back, re-reading the head) costs one open and one read
// for a small file, two for a larger one, and a seek costs nothing. A block read elsewhere
// starts on the page of the position asked for, so a tag at the end costs a page, not a block.
// A reader that needs only a short header asks the open to read less (SetOpeningReadSize);
// reading on past what the open read takes whole blocks again, each starting where the bytes
// held end. Reads of a block or more go straight to the caller's buffer. The end once met is final: a file that grows while open is read to the size it had
// then. Other files (pipes, folders) and every write mode use the buffered standard streams.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace foundation {

class CFileIO {
 public:
  enum Result : int {
    kOk = 0,
    kNotOpen = -1,      // also: Open failed
    kTellFailed = -2,
    kSeekFailed = -3,
    kEndOfFile = -4,    // a read stopped at the end of the file
    kReadFailed = -5,
    kWriteFailed = -6,  // fewer bytes written and the stream's error indicator set
    kFlushFailed = -7,
  };

  // Mode indexes of Open.
  enum Mode : int {
    kModeRead = 0,          // "rb"
    kModeCreate = 1,        // "wb"
    kModeUpdate = 2,        // "r+b": continue a partial download
    kModeCreateUpdate = 3,  // "w+b": a new download
    kModeWriteTest = 4,     // "w+b": the recorder's write-test file
  };

  CFileIO() = default;
  virtual ~CFileIO();
  CFileIO(const CFileIO&) = delete;
  CFileIO& operator=(const CFileIO&) = delete;

  // The standard mode string of a mode index; unknown indexes open for update ("r+b").
  static const char* ModeString(int modeIndex);

  // A stream that is already open is closed first.
  int Open(const std::string& path, int modeIndex);
  // Opens for reading as kModeRead does, a regular file only: a FIFO (never waited for), a
  // folder or a device gives kNotOpen.
  int OpenRegularForReading(const std::string& path);
  int Close();
  // origin is SEEK_SET, SEEK_CUR or SEEK_END.
  int Seek(int64_t offset, int origin);
  // The position, or kNotOpen / kTellFailed.
  int64_t Tell();
  // Reads n bytes; *count (when given) receives how many arrived.
  virtual int Read(void* buffer, size_t n, size_t* count);
  int Write(const void* buffer, size_t n, size_t* count);
  int Flush();
  // Gives the open stream a buffer of the given size, before its first read or write, so that
  // many small writes reach the system as few large ones. kNotOpen without a stream,
  // kFlushFailed when the stream refuses the buffer.
  int SetBufferSize(size_t bytes);
  // Flushes and then makes the system write the file's data to the disk.
  int Sync();

  bool IsOpen() const { return m_stream != nullptr || m_fd >= 0; }

  // How many bytes the opens that follow read ahead from a file read by offset: 1 to a block
  // (kBlockSize, the default). A WAV header, say, lies in the first few hundred bytes.
  void SetOpeningReadSize(size_t bytes);
  // The bytes a file read by offset has had from the system since it was opened: what a probe of
  // its header cost.
  uint64_t BytesFetched() const { return m_bytesFetched; }

  // The size of the block a file read by offset keeps in memory, and the boundary its blocks
  // after the first start on.
  static constexpr size_t kBlockSize = 64 * 1024;
  static constexpr size_t kPageSize = 4 * 1024;
  // How much of a file's end a read there takes at least.
  static constexpr size_t kTailBytes = 8 * 1024;

 private:
  // Reads the descriptor just opened (kNotOpen when it is -1): by offset, else as a stream.
  int ReadDescriptor(int fd);
  // The open of a file read by offset: false when it is no such file (the stream takes it).
  bool OpenByOffset(int fd);
  // Makes the block hold up to `size` bytes from the page boundary at or before offset, or from
  // the end of the bytes held when offset lies past them; false on an error.
  bool FillBlock(uint64_t offset, size_t size);
  // A read by offset from the system, counted.
  long FetchAt(uint64_t offset, void* buffer, size_t n);
  int ReadByOffset(void* buffer, size_t n, size_t* count);
  std::optional<uint64_t> SizeByOffset();
  // A read that reached offset reached, and whether it stopped there at the file's end.
  void NoteEnd(uint64_t reached, bool atEnd);

  FILE* m_stream = nullptr;
  // A file read by offset: its descriptor, position, size once known, and the block held.
  int m_fd = -1;
  uint64_t m_position = 0;
  std::optional<uint64_t> m_size;
  // What the open of a regular file saw of its size, for the first question of it.
  std::optional<uint64_t> m_sizeAtOpen;
  std::unique_ptr<uint8_t[]> m_block;
  uint64_t m_blockStart = 0;
  size_t m_blockHeld = 0;
  // The opening read, kept once the block moves on.
  std::unique_ptr<uint8_t[]> m_head;
  size_t m_headHeld = 0;
  size_t m_openingReadSize = kBlockSize;
  uint64_t m_bytesFetched = 0;
  // The stream's own buffer when SetBufferSize gave one; freed only after the stream closes.
  std::unique_ptr<char[]> m_buffer;
};

}  // namespace foundation
