#pragma once
// The program configuration: CProgramConfig records as program_config_element() carries them,
// held by CAdifHeader, and the rule that picks the one element the decoder outputs.
#include <cstdint>

#include "engine/aac/aac_exception.h"
#include "engine/aac/bit_stream.h"

namespace engine::aac {

class CProgramConfig {
 public:
  static constexpr int kListSize = 8;

  // Reads a program_config_element(). Counts above the list size are read in full so that the
  // syntax stays in step; only the first eight entries of each list are kept.
  void Read(IAacBitReader& bits);

  // The first single channel, LFE or channel pair element after a Start fixes the output
  // element by tag and kind (pair or not); afterwards only that tag and kind match.
  bool MatchesFirstElement(int32_t tag, bool isPair);

  bool m_outputRemembered = false;
  bool m_outputIsPair = false;
  int32_t m_outputTag = 0;

  bool m_valid = false;
  int32_t m_elementInstanceTag = 0;
  int32_t m_profile = 0;
  int32_t m_samplingFrequencyIndex = 0;
  int32_t m_numFront = 0, m_numSide = 0, m_numBack = 0, m_numLfe = 0, m_numAssocData = 0, m_numValidCc = 0;
  bool m_monoMixdownPresent = false;
  int32_t m_monoMixdownElement = 0;
  bool m_stereoMixdownPresent = false;
  int32_t m_stereoMixdownElement = 0;
  bool m_matrixMixdownPresent = false;
  int32_t m_matrixMixdownIdx = 0;
  bool m_pseudoSurround = false;
  uint8_t m_frontIsCpe[kListSize] = {}, m_frontTag[kListSize] = {};
  uint8_t m_sideIsCpe[kListSize] = {}, m_sideTag[kListSize] = {};
  uint8_t m_backIsCpe[kListSize] = {}, m_backTag[kListSize] = {};
  uint8_t m_lfeTag[kListSize] = {}, m_assocDataTag[kListSize] = {};
  uint8_t m_ccIsIndSw[kListSize] = {}, m_ccTag[kListSize] = {};
  int32_t m_commentBytes = 0;
  uint8_t m_comment[64] = {};
};

class CAdifHeader {
 public:
  class ENoAdifHeader : public CAacException {
   public:
    ENoAdifHeader() : CAacException(kAacNoAdifHeader, "Not Valid ADIF Header") {}
  };

  CProgramConfig& Program(int index) { return m_programs[index]; }

 private:
  CProgramConfig m_programs[16];
};

}  // namespace engine::aac
