// The write-speed test, a simulated write of one minute of audio, and the progress bar it moves.
#include <cstdio>
#include <memory>
#include <new>

#include "cdrdevice/cdr_device.h"
#include "cdrdevice/scsi_cdr.h"

namespace {

// One minute of CD audio: 60 seconds of 75 blocks of 2,352 bytes.
constexpr unsigned long kTestBytes = 60ul * 75 * 2352;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void CCDRDEVICE::setProgressCtrlUI(dravik::WindowHandle control) { m_progressCtrl = control; }

void CCDRDEVICE::updateProgressCtrlUI(int position) {
  if (m_progressCtrl) dravik::SendWindowMessage(m_progressCtrl, dravik::kPbmSetPos, static_cast<uintptr_t>(position), 0);
}

void CCDRDEVICE::setProgressCtrlUIrange(int range) {
  if (!m_progressCtrl) return;
  dravik::SendWindowMessage(m_progressCtrl, dravik::kPbmSetRange, 0, static_cast<intptr_t>(range) << 16);
  dravik::SendWindowMessage(m_progressCtrl, dravik::kPbmSetPos, 0, 0);
}

int CCDRDEVICE::testWrtOneTrack(char* path) {
  if (!m_drive || m_drive->IsWaiting() || !path) return 0;
  // A reset that interrupts the setup (the caller's Cancel) leaves the drive's write mode
  // unknown: writing on could record the test for real.
  if (!enableSimWrtMode(1) || !enableWriteTAOMode()) return 0;
  const unsigned long chunk = minWrtSize();
  if (chunk == 0) return 0;  // no chunk size, no passes to divide into
  const int passes = static_cast<int>(kTestBytes / chunk);
  setProgressCtrlUIrange(passes);

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "r"));
  if (!file) return 0;  // simulated writing stays on
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[chunk]());
  int result = 0;
  if (buffer) {
    int pass = 1;
    for (; pass <= passes; ++pass) {
      // Every pass writes the file's first chunk again.
      if (std::fread(buffer.get(), 1, chunk, file.get()) != chunk) break;
      if (std::fseek(file.get(), 0, SEEK_SET) != 0) break;
      if (!writeToCurrentTrack(buffer.get(), chunk, 0)) break;
      updateProgressCtrlUI(pass);
    }
    result = pass > passes ? 1 : 0;
  }
  if (!finishWriteToCurrentTrack()) result = 0;
  return result;  // simulated writing is left on: switching it off is the caller's business
}
