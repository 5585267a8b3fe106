/*
 * Parses one channel's ics_info() and derives its band layout and window grouping from the
 * sampling rate tables. Reset must come before Read, since it supplies the sampling frequency
 * index that picks the table. Reset also clears m_valid, which Read sets again only after every
 * check has passed.
 */
#include "engine/aac/channel_info.h"

#include <algorithm>

#include "engine/aac/aac_tables.h"

namespace engine::aac {

void CChannelInfo::Reset(const AacFrameFormat& format) {
  m_valid = false;
  m_samplingFrequencyIndex = format.samplingFrequencyIndex;
  m_profile = format.profile;
}

void CChannelInfo::Read(IAacBitReader& bits) {
  const SamplingRateInfo& rate = kSamplingRates[m_samplingFrequencyIndex];
  bits.GetBits(1);  // ics_reserved_bit
  m_windowSequence = static_cast<int32_t>(bits.GetBits(2));
  m_windowShape = static_cast<int32_t>(bits.GetBits(1));
  if (IsShort()) {
    m_numSwb = rate.shortBands;
    m_swbOffset = rate.shortOffsets;
    m_tnsMaxBands = rate.tnsMaxBandsShort;
    m_maxSfb = static_cast<int32_t>(bits.GetBits(4));
    m_scaleFactorGrouping = static_cast<int32_t>(bits.GetBits(7));
    // Short windows carry no predictor data.
    m_predictorDataPresent = false;
    // A set bit keeps the next window in the current group; a clear bit starts a new one.
    m_numGroups = 1;
    m_groupLength[0] = 1;
    // Bit 6 decides window 1 and bit 0 decides window 7. For example, 1011000 gives groups of 2,
    // 3, 1, 1 and 1 windows; the lengths always sum to 8.
    for (int w = 1; w < 8; ++w) {
      if (m_scaleFactorGrouping & (1 << (7 - w))) {
        ++m_groupLength[m_numGroups - 1];
      } else {
        m_groupLength[m_numGroups++] = 1;
      }
    }
  } else {
    m_numSwb = rate.longBands;
    m_swbOffset = rate.longOffsets;
    m_tnsMaxBands = rate.tnsMaxBandsLong;
    m_maxSfb = static_cast<int32_t>(bits.GetBits(6));
    m_predictorDataPresent = bits.GetBits(1) != 0;
    // Cleared on every long block, so bands that read no flag below show no prediction.
    std::fill(std::begin(m_predictionUsed), std::end(m_predictionUsed), 0);
    if (m_predictorDataPresent) {
      m_predictorReset = bits.GetBits(1) != 0;
      if (m_predictorReset) {
        m_predictorResetGroup = static_cast<int32_t>(bits.GetBits(5));
        if (m_predictorResetGroup == 0 || m_predictorResetGroup > 30) throw EInvalidPredictorReset();
      }
      // Flags are read only for bands below both max_sfb and the rate's predictor band limit.
      const int used = std::min(m_maxSfb, rate.predictorMaxBands);
      for (int sfb = 0; sfb < used; ++sfb) m_predictionUsed[sfb] = static_cast<uint8_t>(bits.GetBits(1));
    }
    m_numGroups = 1;
    m_groupLength[0] = 1;
  }
  // A single check after both branches serves both. If it throws, m_valid stays false.
  if (m_maxSfb > m_numSwb) throw EInvalidData("max_sfb Beyond Band Count");
  m_valid = true;
}

}  // namespace engine::aac
