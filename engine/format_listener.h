#pragma once
// How a decoder filter announces the PCM format it produces once it has learnt the stream's
// format. SetFormat passes on only changes.
//
// Threads: called on the decode thread from inside a pull.
#include <cstdint>

#include "engine/audio_format.h"
#include "engine/qvfilt_err.h"

namespace engine {

class CFormatListener {
 public:
  virtual ~CFormatListener() = default;

  virtual QVfiltErr OnFormatChanged(uint32_t /*rate*/, uint32_t /*channels*/, int32_t /*type*/) {
    return QVFILT_OK;
  }
  // Stores a first or different format and reports it; an equal one returns 0 and calls nothing.
  virtual QVfiltErr SetFormat(const CAudioFormat& format);

  bool HasFormat() const { return m_hasFormat != 0; }
  const CAudioFormat& GetFormat() const { return m_format; }

 private:
  uint8_t m_hasFormat = 0;
  CAudioFormat m_format;
};

}  // namespace engine
