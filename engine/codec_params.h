#pragma once
// The parameter blocks that configure the decoder stage's filters: one per codec (read from the
// codec configuration blob of a song file), one for the format converter and one for the packet
// scheduler. Serialised form: a version byte, then the body; every body value is a 32-bit
// big-endian number and a flag is true when its value is not 0 (the scheduler's body is bytes).
#include <cstddef>
#include <cstdint>

#include "engine/audio_format.h"
#include "engine/qvfilt_err.h"
#include "foundation/byte_cursor.h"

namespace engine {

using foundation::CByteCursor;

class CMediaBuffer;

class CCodecParams {
 public:
  explicit CCodecParams(uint8_t version) : m_version(version) {}
  virtual ~CCodecParams() = default;

  // Reads the version byte and the body. QVFILT_BAD_VERSION for a version the block does not know
  // (nothing of the body is read).
  QVfiltErr Read(CByteCursor& cursor);
  virtual QVfiltErr ReadBody(CByteCursor& cursor) = 0;
  virtual void WriteBody(CByteCursor& cursor) const = 0;

  // Reads a configuration blob. A blob too short for the body its version byte announces is
  // refused whole (QVFILT_BAD_VERSION) and the block keeps what it had; nothing past `length` is
  // ever read.
  QVfiltErr ReadBlob(const uint8_t* blob, size_t length);
  // Writes version and body; the bytes written, or 0 when `capacity` is too small.
  size_t WriteBlob(uint8_t* out, size_t capacity) const;
  // Body bytes of a version; 0 for a version the block does not know.
  virtual size_t BodySize(uint8_t version) const = 0;

  uint8_t m_version;
};

class CAacParams : public CCodecParams {
 public:
  CAacParams() : CCodecParams(2) {}
  QVfiltErr ReadBody(CByteCursor& cursor) override;
  void WriteBody(CByteCursor& cursor) const override;
  size_t BodySize(uint8_t version) const override;

  uint32_t m_channels = 0;
  uint32_t m_sampleRate = 0;
  uint8_t m_flag = 0;          // version 2 only
  uint32_t m_value = 0;        // version 2 only
  uint8_t m_continuousStream = 1;
};

class CAc3Params : public CCodecParams {
 public:
  CAc3Params() : CCodecParams(1) {}
  QVfiltErr ReadBody(CByteCursor& cursor) override;
  void WriteBody(CByteCursor& cursor) const override;
  size_t BodySize(uint8_t version) const override { return version == 1 ? 4 : 0; }

  uint8_t m_flag = 0;
  uint8_t m_continuousStream = 1;
};

class CMp3Params : public CCodecParams {
 public:
  CMp3Params() : CCodecParams(1) {}
  QVfiltErr ReadBody(CByteCursor& cursor) override;
  void WriteBody(CByteCursor&) const override {}
  size_t BodySize(uint8_t) const override { return 0; }

  uint8_t m_continuousStream = 1;
};

// The playing range of a conversion: output format, start and end time and a callback for the
// buffers inside the range.
class CNotifyRangeParams : public CCodecParams {
 public:
  using Callback = void (*)(void* user, CMediaBuffer* buffer);

  CNotifyRangeParams() : CCodecParams(1) {}
  QVfiltErr ReadBody(CByteCursor& cursor) override;
  void WriteBody(CByteCursor&) const override {}
  size_t BodySize(uint8_t) const override { return 0; }

  CAudioFormat m_outputFormat;
  uint32_t m_startMs = 0;
  uint32_t m_endMs = 0;
  uint8_t m_armed = 0;
  Callback m_callback = nullptr;
  void* m_user = nullptr;
};

class CSchedulerParams : public CCodecParams {
 public:
  CSchedulerParams() : CCodecParams(1) {}
  QVfiltErr ReadBody(CByteCursor& cursor) override;
  void WriteBody(CByteCursor& cursor) const override;
  size_t BodySize(uint8_t version) const override;

  uint8_t m_passThrough = 1;
  uint8_t m_repeatSingleGap = 1;
};

class CConversionParams : public CCodecParams {
 public:
  CConversionParams() : CCodecParams(2) {}
  QVfiltErr ReadBody(CByteCursor& cursor) override;
  void WriteBody(CByteCursor& cursor) const override;
  size_t BodySize(uint8_t version) const override;
  // Version, both formats and every setting.
  void CopyFrom(const CConversionParams& other) { *this = other; }

  CAudioFormat m_outputFormat;
  uint32_t m_halfLength = 40;
  uint8_t m_lowPass = 0;
  float m_lowPassCutoff = 0.0f;     // Hz
  uint8_t m_highPass = 0;
  float m_highPassFrequency = 0.0f; // Hz
  uint8_t m_floatProcessing = 1;
  uint8_t m_twoToOneShortcut = 1;   // version 2 only
  CAudioFormat m_inputFormat;       // not serialised; reading leaves it alone
};

}  // namespace engine
