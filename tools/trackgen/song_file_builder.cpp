#include "tools/trackgen/song_file_builder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "engine/ac3/ac3_frame_splitter.h"
#include "engine/media_format.h"
#include "engine/mp3/mp3_frame_header.h"
#include "media/track_file_format.h"
#include "media/wav_reader.h"
#include "tools/common/adts_reader.h"
#include "tools/trackgen/big_endian_writer.h"

namespace trackgen {

namespace {

// One coded frame (or, for linear PCM, one block of samples) inside the audio data.
struct Frame {
  uint32_t offset;
  uint32_t samples;
};

struct Audio {
  uint16_t codec = 0;
  uint32_t rate = 0;
  uint32_t channels = 0;
  uint32_t bytesPerSample = 2;
  std::vector<uint8_t> data;
  std::vector<Frame> frames;
  std::vector<uint8_t> config;
};

std::string Extension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string e = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

bool ReadAac(const std::vector<uint8_t>& file, Audio& audio, std::string& error) {
  tools::AdtsStream stream;
  if (!tools::ReadAdtsStream(file, stream, error)) return false;
  audio.codec = engine::kCodecAac;
  audio.rate = stream.sampleRate;
  audio.channels = stream.channels;
  audio.config = tools::BuildAacConfigBlob(stream.channels, stream.sampleRate, true, 0);
  audio.data = std::move(stream.packets);
  for (size_t at = 0; at + 4 <= audio.data.size();) {
    audio.frames.push_back({static_cast<uint32_t>(at), 1024});
    at += 4 + Be32(&audio.data[at]);
  }
  return true;
}

bool ReadAc3(const std::vector<uint8_t>& file, Audio& audio, std::string& error) {
  static const uint32_t kRates[] = {48000, 44100, 32000};
  ac3::Ac3FrameSplitter splitter(file.data(), file.size());
  ac3::Ac3FrameSpan frame;
  while (splitter.Next(frame)) {
    if (frame.Cut() || frame.size < 7 || (frame.data[4] >> 6) > 2) continue;
    if (audio.rate == 0) {
      audio.rate = kRates[frame.data[4] >> 6];
      audio.channels = (frame.data[6] >> 5) == 1 ? 1 : 2;
    }
    audio.frames.push_back({static_cast<uint32_t>(audio.data.size()), 1536});
    audio.data.insert(audio.data.end(), frame.data, frame.data + frame.size);
  }
  if (audio.frames.empty()) {
    error = "no A/52 sync frame found";
    return false;
  }
  audio.codec = engine::kCodecAc3;
  return true;
}

bool ReadMp3(const std::vector<uint8_t>& file, Audio& audio, std::string& error) {
  size_t pos = 0;
  // The first frame whose successor is a frame too: a stray sync pattern is not a stream.
  for (; pos + 4 <= file.size(); ++pos) {
    engine::mp3::CMp3FrameHeader header, next;
    if (!header.Parse(Be32(&file[pos]))) continue;
    const size_t following = pos + header.frameLengthBits / 8;
    if (following + 4 > file.size() || (next.Parse(Be32(&file[following])) && next.sampleRate == header.sampleRate))
      break;
  }
  while (pos + 4 <= file.size()) {
    engine::mp3::CMp3FrameHeader header;
    if (!header.Parse(Be32(&file[pos]))) break;
    const size_t length = header.frameLengthBits / 8;
    if (length == 0 || pos + length > file.size()) break;
    if (audio.rate == 0) {
      audio.rate = header.sampleRate;
      audio.channels = header.channels;
    }
    audio.frames.push_back({static_cast<uint32_t>(audio.data.size()), header.SamplesPerFrame()});
    audio.data.insert(audio.data.end(), file.begin() + static_cast<ptrdiff_t>(pos),
                      file.begin() + static_cast<ptrdiff_t>(pos + length));
    pos += length;
  }
  if (audio.frames.empty()) {
    error = engine::mp3::kNoFrameRefusal;
    return false;
  }
  audio.codec = engine::kCodecMp3;
  return true;
}

bool ReadWav(const std::string& path, const std::vector<uint8_t>& file, Audio& audio, std::string& error) {
  media::CWavReader reader(nullptr);
  if (reader.Open(path, 0) != 0) {
    error = "not a usable WAV file";
    return false;
  }
  const auto& format = reader.GetFormatBlock();
  audio.codec = engine::kCodecLinearPcm;
  audio.rate = format.samplesPerSec;
  audio.channels = format.channels;
  audio.bytesPerSample = format.bitsPerSample / 8;
  const uint32_t offset = reader.GetDataOffset();
  const uint32_t frameBytes = audio.channels * audio.bytesPerSample;
  const uint32_t length = static_cast<uint32_t>(reader.GetDataLength()) / frameBytes * frameBytes;
  audio.data.assign(file.begin() + offset, file.begin() + offset + length);
  // Blocks of a tenth of a second: seek points between them fall on whole sample frames.
  const uint32_t block = std::max<uint32_t>(audio.rate / 10, 1);
  for (uint32_t frame = 0; frame * frameBytes < length; frame += block)
    audio.frames.push_back({frame * frameBytes, std::min(block, (length / frameBytes) - frame)});
  return !audio.frames.empty() || (error = "the WAV file holds no samples", false);
}

bool ReadAudio(const std::string& path, Audio& audio, std::string& error) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, file)) {
    error = "cannot read " + path;
    return false;
  }
  const std::string e = Extension(path);
  if (e == "aac") return ReadAac(file, audio, error);
  if (e == "ac3") return ReadAc3(file, audio, error);
  if (e == "mp3") return ReadMp3(file, audio, error);
  if (e == "wav") return ReadWav(path, file, audio, error);
  error = "song files are made from .aac, .ac3, .mp3 or .wav";
  return false;
}

}  // namespace

bool BuildSongFile(const std::string& path, const SongFileOptions& options, SongFile& song, std::string& error) {
  Audio audio;
  if (!ReadAudio(path, audio, error)) return false;
  if (audio.rate == 0 || audio.frames.empty()) {
    error = "no audio in " + path;
    return false;
  }

  // Seek points: the first frame, then the first frame at or after each interval, then the end.
  struct Point {
    uint32_t offset;
    uint64_t samples;
  };
  std::vector<Point> points;
  uint64_t samples = 0;
  uint64_t nextMark = 0;
  for (const Frame& frame : audio.frames) {
    if (samples * 1000 >= nextMark * audio.rate) {
      points.push_back({frame.offset, samples});
      nextMark = samples * 1000 / audio.rate + options.seekIntervalMs;
    }
    samples += frame.samples;
  }
  points.push_back({static_cast<uint32_t>(audio.data.size()), samples});
  song.durationMs = static_cast<uint32_t>(samples * 1000 / audio.rate);

  const size_t seekTableAt = media::kSongFileRecordSize + 4;
  const size_t extraAt = seekTableAt + points.size() * media::kSeekPointSize;
  const size_t audioAt = extraAt + (audio.config.empty() ? 0 : media::kExtraRecordHeadSize + audio.config.size());
  const uint64_t durationMs = std::max<uint64_t>(song.durationMs, 1);
  const uint32_t kbits = audio.codec == engine::kCodecLinearPcm
                             ? audio.rate * audio.channels * audio.bytesPerSample * 8 / 1000
                             : static_cast<uint32_t>((audio.data.size() * 8 + durationMs / 2) / durationMs);
  uint16_t flags = media::kSongFlagExtraRecords;
  if (options.clip) flags |= media::kSongFlagClip;
  if (options.seekInFrames) flags |= media::kSongFlagSeekInFrames;

  song.codecType = audio.codec;
  song.chunk.clear();
  BigEndianWriter w(song.chunk);
  // The 64 leading bytes are the generator's own: its name, zero-filled.
  std::vector<uint8_t> lead(64, 0);
  const std::string tag = "trackgen";
  std::copy(tag.begin(), tag.end(), lead.begin());
  w.Bytes(lead);
  w.U32(std::max<uint32_t>(kbits, 1));
  w.U32(static_cast<uint32_t>(audio.data.size()));
  w.U32(audio.rate);
  w.U8(static_cast<uint8_t>(audio.channels));
  w.U8(static_cast<uint8_t>(audio.bytesPerSample));
  w.U16(flags);
  w.U32(static_cast<uint32_t>(points.size()));
  w.U32(static_cast<uint32_t>(seekTableAt));
  w.U32(audio.config.empty() ? 0 : static_cast<uint32_t>(extraAt));
  for (const Point& p : points) {
    w.U32(static_cast<uint32_t>(audioAt + p.offset));
    w.U32(options.seekInFrames ? static_cast<uint32_t>(p.samples) : static_cast<uint32_t>(p.samples * 1000 / audio.rate));
  }
  if (!audio.config.empty()) {
    w.U16(media::kExtraRecordCodecConfig);
    w.U16(0);
    w.U32(static_cast<uint32_t>(audio.config.size()));
    w.U32(0);
    w.Bytes(audio.config);
  }
  w.Bytes(audio.data);
  return true;
}

}  // namespace trackgen
