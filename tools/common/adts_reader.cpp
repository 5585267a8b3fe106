/*
 * Turns an ADTS file into length-prefixed AAC packets plus its rate and channel count, and builds
 * the version-2 AAC configuration blob. Both ReadAdtsStream overloads hand a buffer to
 * ParseFrames. ParseFrames skips a leading ID3v2 tag, checks each frame header and copies each
 * payload behind a 4-byte big-endian length. The span overload writes into a fresh buffer the size
 * of the file, and the rvalue overload writes into the file's own bytes. Each overload then trims
 * the buffer to the bytes written and moves it into stream.packets.
 */
#include "tools/common/adts_reader.h"

#include <cstring>

#include "tools/common/id3v2_tag.h"

namespace tools {
namespace {

// Sampling rates by ADTS sampling frequency index, so index 4 gives 44100. Indices 12 to 15 are
// rejected before this table is read.
const uint32_t kRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

// Most significant byte first: 2 becomes 00 00 00 02.
void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Prefix of every error and cut message: the zero-based frame number and the byte offset of its
// header in the whole file, tag included.
std::string Where(size_t frame, size_t offset) {
  return "ADTS frame " + std::to_string(frame) + " at byte " + std::to_string(offset) + ": ";
}

// Parses the frames of `file` and writes their packets to `out`, which may be the file's own
// bytes: each 7- or 9-byte header becomes a 4-byte prefix, and a frame's header is read before
// its packet is written, so what is written never overtakes what is still to be read.
bool ParseFrames(std::span<const uint8_t> file, uint8_t* out, size_t& written, AdtsStream& stream,
                 std::string& error) {
  // Reset first so that a failed call leaves nothing from an earlier stream in the result.
  stream = AdtsStream{};
  written = 0;
  // 0 when there is no whole tag, so parsing then starts at byte 0.
  size_t pos = Id3v2TagEnd(file);
  size_t frame = 0;
  // The file ends inside a frame: after complete frames that is a cut to report, not a refusal.
  auto cutShort = [&](const std::string& what) {
    // With no complete frame before it there is nothing to play, so a cut first frame is an error.
    if (frame == 0) {
      error = Where(frame, pos) + what;
      return false;
    }
    stream.cut = Where(frame, pos) + what + "; the file is cut short, the frames before it play";
    return true;
  };
  while (pos < file.size()) {
    const uint8_t* h = file.data() + pos;
    // The fixed part of a header is 7 bytes; fewer left means the header is cut.
    if (file.size() - pos < 7) {
      if (!cutShort("truncated header")) return false;
      break;
    }
    // 12-bit syncword: all of h[0] and the top four bits of h[1] set.
    if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) {
      error = Where(frame, pos) + "no syncword";
      return false;
    }
    // A set bit means no CRC and a 7-byte header; a clear bit means a 2-byte CRC follows, for 9
    // bytes.
    const bool protectionAbsent = (h[1] & 0x01) != 0;
    const int profile = h[2] >> 6;
    const int rateIndex = (h[2] >> 2) & 0x0F;
    const int channelConfig = ((h[2] & 0x01) << 2) | (h[3] >> 6);
    // 13-bit length, header included. For example h[3]&3 = 0, h[4] = 0x20 and h[5] = 0x60 give
    // (0x20 << 3) | (0x60 >> 5) = 259.
    const size_t frameLength = (static_cast<size_t>(h[3] & 0x03) << 11) | (static_cast<size_t>(h[4]) << 3) | (h[5] >> 5);
    // The field holds the count minus one.
    const int rawBlocks = (h[6] & 0x03) + 1;
    const size_t headerLength = protectionAbsent ? 7 : 9;

    // The 2-bit profile is the audio object type minus one, so 1 is Low Complexity.
    if (profile != 1) {
      error = Where(frame, pos) + "not AAC Low Complexity (profile " + std::to_string(profile) + ")";
      return false;
    }
    if (rateIndex >= 12) {
      error = Where(frame, pos) + "reserved sampling frequency index " + std::to_string(rateIndex);
      return false;
    }
    if (channelConfig < 1 || channelConfig > 2) {
      error = Where(frame, pos) + "unsupported channel configuration " + std::to_string(channelConfig);
      return false;
    }
    if (rawBlocks != 1) {
      error = Where(frame, pos) + "more than one raw data block per frame is not supported";
      return false;
    }
    // Also keeps a zero length from parsing the same header forever.
    if (frameLength <= headerLength) {
      error = Where(frame, pos) + "frame length " + std::to_string(frameLength) + " is shorter than its header";
      return false;
    }
    // Checked only after the header passed, so a bad header at the end is still an error and not a
    // cut.
    if (frameLength > file.size() - pos) {
      if (!cutShort("frame length " + std::to_string(frameLength) + " does not fit the file")) return false;
      break;
    }
    // The first frame fixes the stream's format; every later frame must match it.
    if (frame == 0) {
      stream.samplingFrequencyIndex = rateIndex;
      stream.sampleRate = kRates[rateIndex];
      stream.channels = static_cast<uint32_t>(channelConfig);
    } else if (rateIndex != stream.samplingFrequencyIndex || static_cast<uint32_t>(channelConfig) != stream.channels) {
      error = Where(frame, pos) + "sample rate or channel configuration changes within the stream";
      return false;
    }
    const size_t payload = frameLength - headerLength;
    // The prefix goes first: the 259-byte frame above with a 7-byte header gives payload 252,
    // written as 00 00 00 FC. The prefix is 4 bytes and the header at least 7, so when working in
    // place the writes stay behind h.
    for (int shift = 24; shift >= 0; shift -= 8) out[written++] = static_cast<uint8_t>(payload >> shift);
    // memmove and not memcpy, because in place the source and destination can overlap.
    std::memmove(out + written, h + headerLength, payload);
    written += payload;
    pos += frameLength;
    ++frame;
  }
  // Reached when the file is empty or holds only a tag.
  if (frame == 0) {
    error = "no ADTS frame in the file";
    return false;
  }
  stream.frames = frame;
  return true;
}

}  // namespace

bool ReadAdtsStream(std::span<const uint8_t> file, AdtsStream& stream, std::string& error) {
  // The packets never outgrow the file.
  std::vector<uint8_t> packets(file.size());
  size_t written = 0;
  // On failure this buffer is dropped, and stream.packets stays empty from the reset.
  if (!ParseFrames(file, packets.data(), written, stream, error)) return false;
  packets.resize(written);
  stream.packets = std::move(packets);
  return true;
}

bool ReadAdtsStream(std::vector<uint8_t>&& file, AdtsStream& stream, std::string& error) {
  size_t written = 0;
  // Reads and writes the same bytes; ParseFrames reads each header before its packet overwrites
  // it.
  if (!ParseFrames(file, file.data(), written, stream, error)) return false;
  // On failure file is left holding packets mixed with original bytes.
  file.resize(written);
  stream.packets = std::move(file);
  return true;
}

std::vector<uint8_t> BuildAacConfigBlob(uint32_t channels, uint32_t sampleRate, bool packetFraming,
                                        int32_t basePacketLength) {
  std::vector<uint8_t> blob;
  // A version byte and four big-endian words: 1 + 4 * 4 = 17 bytes.
  blob.push_back(2);
  PutBig32(blob, channels);
  PutBig32(blob, sampleRate);
  PutBig32(blob, packetFraming ? 1u : 0u);
  // A negative length keeps its two's-complement bits.
  PutBig32(blob, static_cast<uint32_t>(basePacketLength));
  return blob;
}

}  // namespace tools
