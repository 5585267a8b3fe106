#pragma once
// The program's file object over the buffered standard streams. Results are the class's own
// codes below, not engine error codes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
  int Close();
  // origin is SEEK_SET, SEEK_CUR or SEEK_END.
  int Seek(int64_t offset, int origin);
  // The position, or kNotOpen / kTellFailed.
  int64_t Tell();
  // Reads n bytes; *count (when given) receives how many arrived.
  virtual int Read(void* buffer, size_t n, size_t* count);
  int Write(const void* buffer, size_t n, size_t* count);
  int Flush();
  // Flushes and then makes the system write the file's data to the disk.
  int Sync();

  bool IsOpen() const { return m_stream != nullptr; }

 private:
  FILE* m_stream = nullptr;
};

}  // namespace foundation
