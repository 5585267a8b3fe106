#pragma once
// Status codes of the filter framework. Inside a filter's pull they are thrown (as the enum value)
// and caught at the end of the same pull, which returns them; everywhere else they are returned.
#include <cstdint>

namespace engine {

enum QVfiltErr : int32_t {
  QVFILT_OK = 0,
  QVFILT_BAD_VERSION = 3,     // parameter block version not supported
  QVFILT_NO_MEMORY = 7,       // allocation failed, or a buffer cannot take the data
  QVFILT_FRAMING = 8,         // the block queue reported data but gave no block
  QVFILT_NOT_SUPPORTED = 9,   // request not supported (Query)
  QVFILT_NO_SYNC = 10,        // no sync word in the compressed stream
  QVFILT_BAD_FORMAT = 11,     // sample rate, sample type or channel count not supported
  QVFILT_WRONG_STATE = 12,    // no such pin, buffer passed or missing, read past a packet, ...
  QVFILT_WINDOW_SHAPE = 17,   // the AAC decoder reported a window-shape failure
};

}  // namespace engine
