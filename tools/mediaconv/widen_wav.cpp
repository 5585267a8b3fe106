/*
 * Reads the whole file and checks the RIFF tag and the data length. When the format record gives 8
 * bits per sample, it doubles the block alignment, byte rate and sizes in the header and widens
 * each sample. It then replaces the file's contents.
 */
#include "tools/mediaconv/widen_wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/engine_errors.h"
#include "media/wav_writer.h"
#include "media/wave_format.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace mediaconv {

int WidenWavTo16Bit(const std::string& path) {
  constexpr size_t kHeader = media::CWavWriter::kHeaderSize;
  std::vector<uint8_t> file;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::kErrFileOpenFailed;
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (file.size() < kHeader || std::memcmp(file.data(), "RIFF", 4) != 0) return engine::kErrInvalidFile;
  media::WaveFormatRecord format;
  format.Read(file.data() + 20, media::WaveFormatRecord::kSize);
  // Other sample widths are left alone and count as success.
  if (format.bitsPerSample != 8) return engine::kEngineOk;
  const uint32_t length = media::ReadLe32(file.data() + 42);
  // The data must lie within the file, and the new RIFF size must fit in 32 bits: twice the data
  // plus 38, the 46-byte header less its 8-byte preamble.
  if (length > file.size() - kHeader || uint64_t{length} * 2 + 38 > UINT32_MAX) return engine::kErrInvalidFile;

  format.bitsPerSample = 16;
  format.blockAlign = static_cast<uint16_t>(format.blockAlign * 2);
  format.avgBytesPerSec *= 2;
  std::vector<uint8_t> out(file.begin(), file.begin() + kHeader);
  format.Write(out.data() + 20);
  media::WriteLe32(out.data() + 4, length * 2 + 38);
  media::WriteLe32(out.data() + 42, length * 2);
  // Two bytes per sample; the loop maps 0 to -32768, 128 to 0 and 255 to 32512.
  out.resize(kHeader + size_t{length} * 2);
  // 8-bit WAV samples are unsigned with silence at 128.
  for (uint32_t i = 0; i < length; ++i)
    media::WriteLe16(out.data() + kHeader + 2 * i, static_cast<uint16_t>((file[kHeader + i] - 128) * 256));
  // A failed replacement is reported as kErrFileOpenFailed.
  const bool written = platform::ReplaceFileContents(platform::PathFromFileSystem(path), std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  return written ? engine::kEngineOk : engine::kErrFileOpenFailed;
}

}  // namespace mediaconv
