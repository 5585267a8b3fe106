#pragma once
// The last filter of every decoding graph: turns what the codec chain or the raw source delivers
// (8-bit, 16-bit or float samples at the stream's rate and channel count) into the pipeline's
// output format. Pulled without a buffer; after the last input it keeps handing out buffers until
// the rate converter's tail is out, and only the last of them carries the end flag. No pull
// makes more than kMaxOutputBytes (plus the rate converter's tail): an input that would give
// more, as a low rate raised to a high one does, is converted in pieces over several pulls.
//
// Threads: the decode thread pulls; SetOutputFormat runs while building the graph or from the
// format listener inside a pull; Start while the decode thread is stopped.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/codec_params.h"
#include "engine/convert/converter_engine.h"
#include "engine/filter.h"

namespace engine {

class CConverterFilter : public CFilter {
 public:
  static constexpr uint32_t kMaxOutputBytes = 1u << 20;

  CConverterFilter() = default;
  ~CConverterFilter() override;

  QVfiltErr Query(void*) override { return QVFILT_NOT_SUPPORTED; }
  // Clears the end state and rewinds the rate converter.
  QVfiltErr Start() override;
  QVfiltErr Pull(uint32_t pin, CMediaBuffer** buffer) override;

  // Copies the block and configures the engine with it.
  QVfiltErr SetOutputFormat(const CConversionParams& block);

  bool IsConfigured() const { return m_configured != 0; }
  const CConverterEngine* Engine() const { return m_engine.get(); }

 private:
  QVfiltErr PullConverted(CMediaBuffer** buffer);
  // Input whose length is a whole number of frames, the carried partial frame in front.
  QVfiltErr JoinCarry(CMediaBuffer** input);
  // The next input to convert: what is left of the last one, else a new pull (joined with the
  // carry and made writable). Sets *offset to where its unconverted bytes start.
  QVfiltErr NextInput(CMediaBuffer** input, uint32_t* offset);
  // Bytes of `available` input to convert in this pull: all of them, or the most whole frames
  // whose output stays within kMaxOutputBytes.
  uint32_t PieceLength(uint32_t available, bool flush) const;

  CConversionParams m_params;
  std::unique_ptr<CConverterEngine> m_engine;
  uint8_t m_ended = 0;
  uint8_t m_configured = 0;
  CMediaBuffer* m_probe = nullptr;        // the first input, pulled to learn the format
  std::vector<uint8_t> m_carry;           // a partial input frame kept for the next pull
  CMediaBuffer* m_rest = nullptr;         // an input converted only in part, with its offset
  uint32_t m_restOffset = 0;
};

}  // namespace engine
