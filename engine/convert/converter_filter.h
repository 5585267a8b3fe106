#pragma once
// The last filter of every decoding graph: turns what the codec chain or the raw source delivers
// (8-bit, 16-bit or float samples at the stream's rate and channel count) into the pipeline's
// output format. Pulled without a buffer; after the last input it keeps handing out buffers until
// the rate converter's tail is out, and only the last of them carries the end flag.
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
  CConverterFilter() = default;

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

  CConversionParams m_params;
  std::unique_ptr<CConverterEngine> m_engine;
  uint8_t m_ended = 0;
  uint8_t m_configured = 0;
  CMediaBuffer* m_probe = nullptr;        // the first input, pulled to learn the format
  std::vector<uint8_t> m_carry;           // a partial input frame kept for the next pull
};

}  // namespace engine
