#pragma once
// The sink that writes its input bytes into a file; the WAV writer derives from it, writing its
// header after opening (OnOpened, which also sets the data offset) and completing it before
// closing (OnClosing). The position counts the bytes written after the data offset.
//
// Threads: Open, Prepare and Close run on the media object's caller while the chain is stopped.
// The drain runs there in Prepare and then on the producer's thread through OnDataAvailable,
// never on two threads at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/serial_runner.h"
#include "engine/sink_element.h"
#include "foundation/file_io.h"

namespace engine {

class CFileSink : public CSinkElement {
 public:
  explicit CFileSink(CMediaObject* owner) : CSinkElement(owner) {}
  ~CFileSink() override;

  // Seeks to the data offset, drains what is there and tells the owner OnElementRunState.
  // kErrMissing without an open file, kErrNoRingBuffer without an input buffer.
  int Prepare() override;
  // Lets the derived writer complete the file (OnClosing) and closes it.
  int Close() override;
  void OnDataAvailable() override;

  // Creates or truncates path and returns OnOpened's result; kErrFileOpenFailed when the file
  // cannot be created.
  virtual int Open(const std::string& path);
  // Whether Close has the system write the file to the disk before it returns (the default). A
  // scratch file that is read back at once and then deleted, such as a CD image, leaves that to
  // the system. Set while the sink is closed.
  void SetSyncOnClose(bool sync) { m_syncOnClose = sync; }
  virtual int OnOpened();
  virtual int OnClosing();
  // Writes the input to the file: whole contiguous spans, once at least a quarter of the buffer
  // (at most 8192 bytes) has gathered or end of data is set. One round, run through the serial
  // drain.
  virtual void Drain();

 protected:
  // The file stream's buffer: the drain's spans reach the file in writes of this size.
  static constexpr size_t kWriteBufferBytes = 64 * 1024;

  std::unique_ptr<foundation::CFileIO> m_file;
  uint32_t m_dataOffset = 0;
  std::atomic<bool> m_prepared{false};

 private:
  SerialRunner m_drain;
  bool m_syncOnClose = true;
  // A failed write (of the drain, or of the stream's last buffer at Close) is reported once
  // per run.
  std::atomic<bool> m_writeFailed{false};
};

}  // namespace engine
