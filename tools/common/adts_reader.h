#pragma once
// Reads raw ADTS AAC files (.aac) for the tools: checks every ADTS frame header, builds the
// codec configuration blob that the AAC decoder stage expects, and rewraps each frame's raw
// data block as a length-prefixed packet (4-byte big-endian length, then the block), the
// packet framing that the AAC bit reader unwraps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct AdtsStream {
  uint32_t channels = 0;
  uint32_t sampleRate = 0;
  int samplingFrequencyIndex = 0;
  size_t frames = 0;
  std::vector<uint8_t> packets;  // every complete frame's raw data block as a length-prefixed packet
  std::string cut;               // when the file ends inside its last frame: where, else empty
};

// Parses a whole ADTS file, after a leading ID3v2 tag when there is one. Every frame must be
// AAC Low Complexity with one raw data block, one or two channels, and the same rate and
// channel configuration as the first. A last frame that the file cuts short is left out and
// named in stream.cut, so that a cut file plays what it has. Returns false with a message
// naming the frame and byte offset otherwise, and when there is no complete frame.
bool ReadAdtsStream(std::span<const uint8_t> file, AdtsStream& stream, std::string& error);
// The same, building the packets in the file's own memory (no second copy of a large file);
// the file is consumed either way.
bool ReadAdtsStream(std::vector<uint8_t>&& file, AdtsStream& stream, std::string& error);

// The 17-byte version-2 AAC block of a codec configuration blob, big-endian: version 2,
// channels, sample rate, packet-framing flag, base packet length.
std::vector<uint8_t> BuildAacConfigBlob(uint32_t channels, uint32_t sampleRate, bool packetFraming,
                                        int32_t basePacketLength);

}  // namespace tools
