#include "tools/mediaconv/convert_inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <unistd.h>
#include <vector>

#include "engine/ac3/ac3_frame_splitter.h"
#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "media/mp3_cd_image_chain.h"
#include "media/track_cd_image_chain.h"
#include "media/wav_cd_image_chain.h"
#include "platform/file_system.h"
#include "platform/unfinished_writes.h"
#include "tools/common/adts_reader.h"
#include "tools/mediaconv/conversion_runner.h"
#include "tools/mediaconv/decoded_conversion_chain.h"
#include "tools/mediaconv/memory_source.h"
#include "tools/mediaconv/mp3_native_chain.h"
#include "tools/mediaconv/raw_file_source.h"
#include "tools/mediaconv/track_native_chain.h"
#include "tools/mediaconv/wav_copy_chain.h"
#include "tools/mediaconv/widen_wav.h"

namespace mediaconv {

namespace {

struct StreamShape {
  uint32_t rate = 0;
  uint32_t channels = 0;
};

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// One read of the file's size, not a byte at a time into a growing vector.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) {
    // Not seekable (a pipe, say): read it as it comes.
    in.clear();
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The first `limit` bytes of a file (all of a shorter one).
bool ReadFileHead(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

// Enough of an A/52 file to hold its first frames: the largest frame is 3840 bytes.
constexpr size_t kAc3HeadBytes = 64 * 1024;

// What a file without a decodable A/52 frame holds instead, if it is E-AC-3 or byte-swapped
// AC-3: the first such header decides.
const char* Ac3LookalikeRefusal(const std::vector<uint8_t>& file) {
  for (size_t pos = 0; pos + 6 <= file.size(); ++pos) {
    if (ac3::IsEac3Header(file.data() + pos, file.size() - pos)) return ac3::kEac3Refusal;
    if (ac3::IsByteSwappedAc3Header(file.data() + pos, file.size() - pos)) return ac3::kByteSwappedRefusal;
  }
  return nullptr;
}

// Rate and channels from the first whole A/52 sync frame (E-AC-3 frames are passed over): the
// decoder mixes every mode with more than two channels down to stereo, and plays 1/0 as mono.
bool FindAc3Shape(const std::vector<uint8_t>& file, StreamShape& shape, std::string* message) {
  static const uint32_t kRates[] = {48000, 44100, 32000};
  ac3::Ac3FrameSplitter splitter(file.data(), file.size());
  ac3::Ac3FrameSpan frame;
  while (splitter.Next(frame)) {
    if (frame.Cut() || frame.size < 7 || frame.data[0] != 0x0B || frame.data[1] != 0x77) continue;
    if (ac3::IsEac3Header(frame.data, frame.size)) continue;
    const uint32_t fscod = frame.data[4] >> 6;
    if (fscod > 2) continue;
    const uint32_t acmod = frame.data[6] >> 5;
    shape = StreamShape{kRates[fscod], acmod == 1 ? 1u : 2u};
    return true;
  }
  const char* lookalike = Ac3LookalikeRefusal(file);
  *message = lookalike ? lookalike : "no A/52 sync frame found";
  return false;
}

// Runs a compressed stream through the decoder stage: at the stream's own rate and channels with
// --native, else as a CD image (44100 Hz, 16-bit, stereo). makeSource(chain, format) makes the
// chain's source, or returns an engine error.
// A decoder's refusal is the message of a failed conversion, and a warning beside a finished
// one (the stream ended early, say).
template <typename MakeSource>
int ConvertCodedStream(const StreamShape& shape, uint32_t codec, const std::string& input, const std::string& output,
                       bool native, std::string* message, MakeSource makeSource) {
  engine::CMediaFormat format;
  format.SetEffectiveRate(native ? shape.rate : 44100);
  format.SetEncodedSampleRate(shape.rate);
  format.SetChannels(native ? shape.channels : 2);
  format.SetBytesPerSample(2);
  format.SetCodecType(codec);

  CConversionWatcher watcher;
  CDecodedConversionChain chain(&watcher);
  engine::CSourceElement* source = nullptr;
  const int made = makeSource(&chain, format, &source);
  chain.AdoptSource(source);
  if (made != engine::kEngineOk) return made;
  const int result = RunConversion(chain, watcher, input, output);
  const std::string text = watcher.FirstText();
  if (!text.empty()) {
    if (result != engine::kEngineOk)
      *message = text;
    else
      std::fprintf(stderr, "mediaconv: %s: warning: %s\n", input.c_str(), text.c_str());
  }
  return result;
}

// The conversion of the input's kind, written to output.
int ConvertByKind(const std::string& input, const std::string& output, bool native, std::string* message) {
  const std::string extension = LowerExtension(input);
  if (extension == "wav") return ConvertWav(input, output, native, message);
  if (extension == "aac") return ConvertAdts(input, output, native, message);
  if (extension == "mp3") return ConvertMp3(input, output, native, message);
  if (extension == "ac3") return ConvertAc3(input, output, native, message);
  if (extension == "vqt" || extension == "qv1" || extension == "vqm" || extension == "qvd")
    return ConvertTrack(input, output, native, message);
  *message = "inputs are .wav, .mp3, .aac (ADTS), .ac3 (A/52 sync frames) and track files (.vqt, .qv1, .vqm, .qvd)";
  return engine::kErrNotSupported;
}

}  // namespace

int ConvertFile(const std::string& input, const std::string& output, bool native, std::string* message) {
  // Written over first, the input would be gone before it was read.
  if (platform::IsSameExistingFile(input, output)) {
    *message = "the output is the input file";
    return engine::kErrFileOpenFailed;
  }
  // An output name that is a link names the file the conversion goes to, which the link keeps
  // naming. The conversion is written beside that file and takes its name once whole: a run that
  // fails or is killed leaves whatever was there as it was, and the next run takes away what a
  // killed one left beside it.
  // A name without a folder is in the current one: said so, it is a path like any other, not a
  // bare name whose letters the file layer checks as it checks names from outside.
  std::string target = platform::LinkedFilePath(output);
  if (target.find('/') == std::string::npos) target = "./" + target;
  platform::RemoveUnfinishedWritesOf(target);
  std::string written;
  const int fd = platform::CreateTemporaryFile(target, written);
  if (fd < 0) return engine::kErrFileOpenFailed;
  close(fd);
  int result = ConvertByKind(input, written, native, message);
  // A file replaced passes on its permissions; a new one keeps those its creation gave (the
  // user's umask decides).
  if (result == engine::kEngineOk && (!platform::CopyFilePermissions(target, written) || rename(written.c_str(), target.c_str()) != 0))
    result = engine::kErrFileOpenFailed;
  if (result != engine::kEngineOk) unlink(written.c_str());
  return result;
}

int ConvertWav(const std::string& input, const std::string& output, bool native, std::string* message) {
  CConversionWatcher watcher;
  int result = engine::kEngineOk;
  if (native) {
    // The samples at their own rate and channels; 8-bit ones widened to 16 bits.
    CWavCopyChain chain(&watcher);
    result = RunConversion(chain, watcher, input, output);
    if (result == engine::kEngineOk) result = WidenWavTo16Bit(output);
  } else {
    media::CWavCdImageChain chain(&watcher);
    result = RunConversion(chain, watcher, input, output);
  }
  // The reader says why it refused a header.
  if (result != engine::kEngineOk) *message = watcher.FirstText();
  return result;
}

int ConvertTrack(const std::string& input, const std::string& output, bool native, std::string* message) {
  CConversionWatcher watcher;
  int result = engine::kEngineOk;
  if (native) {
    CTrackNativeChain chain(&watcher);
    result = RunConversion(chain, watcher, input, output);
    // An 8-bit linear PCM song file is copied as it is; the output is always 16-bit.
    if (result == engine::kEngineOk) result = WidenWavTo16Bit(output);
  } else {
    media::CTrackCdImageChain chain(&watcher);
    result = RunConversion(chain, watcher, input, output);
  }
  if (result != engine::kEngineOk) *message = watcher.FirstText();
  return result;
}

int ConvertAdts(const std::string& input, const std::string& output, bool native, std::string* message) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(input, file)) return engine::kErrFileOpenFailed;
  tools::AdtsStream stream;
  if (!tools::ReadAdtsStream(std::move(file), stream, *message)) return engine::kErrInvalidFile;
  std::vector<uint8_t> config = tools::BuildAacConfigBlob(stream.channels, stream.sampleRate, true, 0);
  // The AAC chain decodes to the channels its configuration names, so a CD image of a mono
  // stream stays mono here.
  StreamShape shape{stream.sampleRate, stream.channels};
  auto makeSource = [&](CDecodedConversionChain* chain, const engine::CMediaFormat& format,
                        engine::CSourceElement** source) {
    *source = new (std::nothrow) CMemorySource(chain, std::move(stream.packets), format, std::move(config));
    return *source != nullptr ? engine::kEngineOk : engine::kErrDeviceCreateFailed;
  };
  const int result = ConvertCodedStream(shape, engine::kCodecAac, input, output, native, message, makeSource);
  // A cut file plays what it has, and says that it was cut.
  if (!stream.cut.empty()) std::fprintf(stderr, "mediaconv: %s: warning: %s\n", input.c_str(), stream.cut.c_str());
  return result;
}

int ConvertMp3(const std::string& input, const std::string& output, bool native, std::string* message) {
  CConversionWatcher watcher;
  int result = engine::kEngineOk;
  if (native) {
    CMp3NativeChain chain(&watcher);
    result = RunConversion(chain, watcher, input, output);
  } else {
    media::CMp3CdImageChain chain(&watcher);
    result = RunConversion(chain, watcher, input, output);
  }
  // A decoder's refusal is the message of a failed conversion, and a warning beside a finished
  // one (the stream ended early, say).
  const std::string text = watcher.FirstText();
  if (result == media::kErrNotMp3)
    *message = "no MPEG audio frame header found";
  else if (result != engine::kEngineOk)
    *message = text;
  else if (!text.empty())
    std::fprintf(stderr, "mediaconv: %s: warning: %s\n", input.c_str(), text.c_str());
  return result;
}

int ConvertAc3(const std::string& input, const std::string& output, bool native, std::string* message) {
  // The stream's shape from the file's head; the decoder then reads the file as it goes. Only a
  // head without a frame makes the whole file be read, to find the first frame or say why
  // there is none.
  std::vector<uint8_t> file;
  if (!ReadFileHead(input, kAc3HeadBytes, file)) return engine::kErrFileOpenFailed;
  StreamShape shape;
  std::string headMessage;
  if (!FindAc3Shape(file, shape, &headMessage)) {
    if (!ReadWholeFile(input, file)) return engine::kErrFileOpenFailed;
    if (!FindAc3Shape(file, shape, message)) return engine::kErrInvalidFile;
  }
  file = {};
  auto makeSource = [&](CDecodedConversionChain* chain, const engine::CMediaFormat& format,
                        engine::CSourceElement** source) {
    auto* reader = new (std::nothrow) CRawFileSource(chain, format);
    *source = reader;
    return reader != nullptr ? reader->Open(input, 0) : engine::kErrDeviceCreateFailed;
  };
  return ConvertCodedStream(shape, engine::kCodecAc3, input, output, native, message, makeSource);
}

}  // namespace mediaconv
