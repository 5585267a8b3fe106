#include "engine/format_listener.h"

namespace engine {

QVfiltErr CFormatListener::SetFormat(const CAudioFormat& format) {
  if (m_hasFormat && format.IsEqual(m_format)) return QVFILT_OK;
  m_format = format;
  m_hasFormat = 1;
  return OnFormatChanged(format.m_sampleRate, format.m_channels, format.m_sampleType);
}

}  // namespace engine
