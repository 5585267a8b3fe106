#pragma once
// The AAC decoder's error currency: every failure of the decoder core is thrown as a
// CAacException (by value, caught by reference); the decoder filter turns them into filter
// error codes. Failures of the byte source travel as AacSourceError.
#include <cstdint>

namespace engine::aac {

class CAacException {
 public:
  CAacException(int32_t code, const char* message) : m_code(code), m_message(message) {}
  int32_t Code() const { return m_code; }
  const char* Message() const { return m_message; }

 private:
  int32_t m_code;
  const char* m_message;
};

// Codes of the decoder family.
enum AacErrorCode : int32_t {
  kAacUnimplemented = 4097,
  kAacNoAdifHeader = 4098,
  kAacInvalidData = 4099,
  kAacEndOfFile = 4100,
  kAacInvalidCodeBook = 4101,
  kAacInvalidPredictorReset = 4102,
  kAacUnsupportedWindowShape = 4103,
  kAacChannelMismatch = 4104,
};

// Raised by the byte source or the bit reader's packet handling: a filter error code
// (7 allocation, 12 state or malformed packet, or the code of a failed upstream read).
struct AacSourceError {
  int code;
};

}  // namespace engine::aac
