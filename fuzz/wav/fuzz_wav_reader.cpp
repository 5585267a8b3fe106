// The input is a whole WAV file. The reader either refuses it or describes it consistently and
// pushes exactly its data length into a ring, from the start and from a seek position. A file it
// accepts is then converted to a CD image as mediaconv and the CD recorder do (reader, decoder
// stage, rate and channel conversion, WAV writer), which must end, by itself, within a bound.
// Under libFuzzer no single allocation may exceed 64 MB: the conversion sizes its buffers in
// bounded pieces whatever rate or shape the header declares.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "engine/service_base.h"
#include "fuzz/support/file_source_fuzz.h"
#include "fuzz/support/scratch_folder.h"
#include "media/wav_cd_image_chain.h"
#include "media/wav_reader.h"
#include "platform/event.h"

namespace {

constexpr int64_t kConversionBoundMs = 60000;

const std::string& InputPath() {
  static const std::string path = fuzzsupport::ScratchPath("input.wav");
  return path;
}

const std::string& OutputPath() {
  static const std::string path = fuzzsupport::ScratchPath("cd.wav");
  return path;
}

class StopWatcher : public engine::CServiceBase {
 public:
  void OnMediaStopped(engine::CMediaObject*, int) override { stopped.Set(); }
  platform::Event stopped{true, false};
};

void ConvertToCdImage() {
  StopWatcher watcher;
  media::CWavCdImageChain chain(&watcher);
  bool playing = chain.Open(InputPath()) == 0 && chain.OpenOutput(OutputPath()) == 0 && chain.Play() == 0;
  if (playing && watcher.stopped.Wait(kConversionBoundMs) != platform::WaitResult::Signaled) std::abort();
  chain.Close();
  std::remove(OutputPath().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // libFuzzer reads its flags after this call: the bound travels with the target.
  static std::string bound = "-malloc_limit_mb=64";
  static char** args = nullptr;
  args = new char*[static_cast<size_t>(*argc) + 2];
  for (int i = 0; i < *argc; ++i) args[i] = (*argv)[i];
  args[*argc] = bound.data();
  args[*argc + 1] = nullptr;
  ++*argc;
  *argv = args;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;

  media::CWavReader reader(nullptr);
  if (reader.Open(InputPath(), 0) != 0) {
    if (reader.GetHeaderProblem().empty()) std::abort();
    return 0;
  }
  const media::WaveFormatRecord& format = reader.GetFormatBlock();
  if (format.channels == 0 || format.channels > 8 || format.samplesPerSec < 1000 || format.samplesPerSec > 192000 ||
      format.blockAlign == 0)
    std::abort();
  if (reader.GetDataOffset() + static_cast<uint64_t>(reader.GetDataLength()) > size) std::abort();
  engine::CMediaFormat info;
  reader.GetSongFileInfo(0, &info);
  reader.GetDuration();
  if (fuzzsupport::Drain(reader) != static_cast<size_t>(reader.GetDataLength())) std::abort();
  reader.SeekTo(static_cast<uint32_t>(size) * 7);
  fuzzsupport::Drain(reader);
  reader.Close();
  ConvertToCdImage();
  return 0;
}
