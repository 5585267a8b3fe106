/*
 * Maps sample type codes to byte widths; CAudioFormat::BytesPerFrame multiplies by the channel
 * count, so an unknown code gives 0.
 */
#include "engine/audio_format.h"

namespace engine {

uint32_t BytesPerSampleOfType(int32_t type) {
  switch (type) {
    case SAMPLE_U8:
    case SAMPLE_S8: return 1;
    case SAMPLE_16:
    case SAMPLE_S16: return 2;
    case SAMPLE_32:
    case SAMPLE_32B:
    case SAMPLE_FLOAT: return 4;
    case SAMPLE_64: return 8;
    case SAMPLE_24: return 3;
    default: return 0;
  }
}

}  // namespace engine
