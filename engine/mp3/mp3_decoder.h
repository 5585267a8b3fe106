#pragma once
// The MP3 decoder: pulls bytes from its byte source, synchronises on layer III frames and
// decodes one frame per call into interleaved 16-bit PCM. Used on one thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/mp3/mp3_bitstream.h"
#include "engine/mp3/mp3_input_stream.h"
#include "engine/mp3/mp3_layer3_decoder.h"
#include "engine/mp3/mp3_status.h"

namespace engine::mp3 {

class CMp3Decoder {
 public:
  CMp3Decoder();
  CMp3Decoder(const CMp3Decoder&) = delete;
  CMp3Decoder& operator=(const CMp3Decoder&) = delete;

  // Forgets all stream state: input ring, bit reservoir, overlap and synthesis buffers.
  void Reset();
  // The byte source is not owned and must outlive its use.
  void SetInputStream(CMp3InputStream* stream) { m_bitstream.SetInputStream(stream); }

  // Decodes the next frame into out (size bytes). Returns 0 with bytes set; 0x41010001 when
  // the frame was found after skipped bits or failed its CRC (bytes of a decoded frame are
  // set but the output should be dropped); 0x41010002 for a frame without its main data;
  // 0x81010001/0x81010003 while no complete frame is available; 0x81010004 at the end;
  // 0x81010002 from a frame whose sample rate differs from the first frame's on (the stream
  // ends there: it cannot go on at the rate already announced).
  Mp3Ssc DecodeFrame(int16_t* out, size_t size, size_t* bytes);

  // Stream info of the last decoded frame.
  // Channels of the output: those of the first frame played since Reset; later frames with
  // another channel mode are mapped into them (mono to both channels, two channels mixed).
  unsigned Channels() const { return m_channels; }
  unsigned SampleRate() const { return m_sampleRate ? m_sampleRate : m_info.sampleRate; }
  unsigned BitRate() const { return m_info.bitRate; }
  unsigned SamplesPerFrame() const { return m_info.valid ? m_info.SamplesPerFrame() : 0; }
  const CMp3FrameHeader& FrameInfo() const { return m_info; }
  bool EndOfStream() const { return m_end; }
  // Whether a run of free-format frames, which are not decoded, was passed over.
  bool FreeFormatSeen() const { return m_bitstream.FreeFormatSeen(); }

  // Largest output of one frame: 1152 stereo samples of 16 bits.
  static constexpr size_t kMaxFrameBytes = 1152 * 2 * 2;

 private:
  CMp3Bitstream m_bitstream;
  std::unique_ptr<CMp3Layer3Decoder> m_layer3;
  CMp3FrameHeader m_info;
  // The stream's format, fixed by the first frame whose output plays (not one found after
  // skipped bits, which may be a stray pattern); 0 before.
  unsigned m_channels = 0;
  unsigned m_sampleRate = 0;
  bool m_end = false;
  bool m_rateChanged = false;
};

}  // namespace engine::mp3
