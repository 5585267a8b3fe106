#pragma once
// A source element over bytes held in memory: the compressed stream of a raw codec file that the
// tool has already unwrapped (e.g. ADTS frames as length-prefixed raw data blocks). It answers
// the song-file questions from the format and codec configuration it was given.
//
// Threads: as the file source: Prepare on the chain's thread, the pump then on the consumer's.
#include <cstdint>
#include <vector>

#include "engine/media_format.h"
#include "engine/serial_runner.h"
#include "engine/source_element.h"

namespace mediaconv {

class CMemorySource : public engine::CSourceElement {
 public:
  CMemorySource(engine::CMediaObject* owner, std::vector<uint8_t> bytes, const engine::CMediaFormat& format,
                std::vector<uint8_t> config);

  int Prepare() override;
  void OnSpaceAvailable() override;
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override;
  int GetCodecConfig(const uint8_t** config, size_t* length) override;

 private:
  void Push();

  const std::vector<uint8_t> m_bytes;
  const engine::CMediaFormat m_format;
  const std::vector<uint8_t> m_config;
  size_t m_next = 0;  // owned by the pump
  bool m_endSent = false;
  engine::SerialRunner m_pump;
};

}  // namespace mediaconv
