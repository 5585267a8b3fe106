#include "tools/mediaconv/convert_inputs.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "media/wav_cd_image_chain.h"
#include "tools/common/adts_reader.h"
#include "tools/mediaconv/conversion_runner.h"
#include "tools/mediaconv/decoded_conversion_chain.h"
#include "tools/mediaconv/wav_copy_chain.h"
#include "tools/mediaconv/widen_wav.h"

namespace mediaconv {

namespace {

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

int ConvertFile(const std::string& input, const std::string& output, bool native, std::string* message) {
  const std::string extension = LowerExtension(input);
  if (extension == "wav") return ConvertWav(input, output, native);
  if (extension == "aac") return ConvertAdts(input, output, native, message);
  *message = "inputs are .wav and .aac (ADTS)";
  return engine::kErrNotSupported;
}

int ConvertWav(const std::string& input, const std::string& output, bool native) {
  CConversionWatcher watcher;
  if (native) {
    // The samples at their own rate and channels; 8-bit ones widened to 16 bits.
    CWavCopyChain chain(&watcher);
    const int result = RunConversion(chain, watcher, input, output);
    return result == engine::kEngineOk ? WidenWavTo16Bit(output) : result;
  }
  media::CWavCdImageChain chain(&watcher);
  return RunConversion(chain, watcher, input, output);
}

int ConvertAdts(const std::string& input, const std::string& output, bool native, std::string* message) {
  std::ifstream in(input, std::ios::binary);
  if (!in) return engine::kErrFileOpenFailed;
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tools::AdtsStream stream;
  if (!tools::ReadAdtsStream(file, stream, *message)) return engine::kErrInvalidFile;

  engine::CMediaFormat format;
  format.SetEffectiveRate(native ? stream.sampleRate : 44100);
  format.SetEncodedSampleRate(stream.sampleRate);
  format.SetChannels(stream.channels);
  format.SetBytesPerSample(2);
  format.SetCodecType(engine::kCodecAac);

  CConversionWatcher watcher;
  CDecodedConversionChain chain(&watcher);
  auto* source = new (std::nothrow) CMemorySource(&chain, std::move(stream.packets), format,
                                                  tools::BuildAacConfigBlob(stream.channels, stream.sampleRate, true, 0));
  if (source == nullptr) return engine::kErrDeviceCreateFailed;
  chain.AdoptSource(source);
  return RunConversion(chain, watcher, input, output);
}

}  // namespace mediaconv
