/*
 * Parses a program_config_element() from an AAC bit reader into the public fields of
 * CProgramConfig, and keeps the rule that picks the output element. Read takes the fixed header
 * fields and the optional mixdown fields, then the six tag lists through ReadList, then the
 * comment after a byte alignment. MatchesFirstElement uses only its own three fields and does not
 * depend on Read.
 */
#include "engine/aac/program_config.h"

namespace engine::aac {
namespace {

// Reads `count` entries of one or two fields each, keeping the first kListSize.
void ReadList(IAacBitReader& bits, int count, uint8_t* flags, uint8_t* tags) {
  for (int i = 0; i < count; ++i) {
    // The flag bit is read only when a flag array is given: the LFE and associated-data lists have
    // no flag, so their entries are 4 bits rather than 5.
    const uint32_t flag = flags != nullptr ? bits.GetBits(1) : 0;
    const uint32_t tag = bits.GetBits(4);
    // Entries past kListSize are still read, so the reader stays in step with the syntax; for
    // example, a count of 10 reads 10 entries and stores 8.
    if (i < CProgramConfig::kListSize) {
      if (flags != nullptr) flags[i] = static_cast<uint8_t>(flag);
      tags[i] = static_cast<uint8_t>(tag);
    }
  }
}

}  // namespace

void CProgramConfig::Read(IAacBitReader& bits) {
  m_elementInstanceTag = static_cast<int32_t>(bits.GetBits(4));
  m_profile = static_cast<int32_t>(bits.GetBits(2));
  m_samplingFrequencyIndex = static_cast<int32_t>(bits.GetBits(4));
  m_numFront = static_cast<int32_t>(bits.GetBits(4));
  m_numSide = static_cast<int32_t>(bits.GetBits(4));
  m_numBack = static_cast<int32_t>(bits.GetBits(4));
  m_numLfe = static_cast<int32_t>(bits.GetBits(2));
  m_numAssocData = static_cast<int32_t>(bits.GetBits(3));
  m_numValidCc = static_cast<int32_t>(bits.GetBits(4));
  m_monoMixdownPresent = bits.GetBits(1) != 0;
  // When the present bit is clear, the element field is not written and keeps its earlier value.
  if (m_monoMixdownPresent) m_monoMixdownElement = static_cast<int32_t>(bits.GetBits(4));
  m_stereoMixdownPresent = bits.GetBits(1) != 0;
  if (m_stereoMixdownPresent) m_stereoMixdownElement = static_cast<int32_t>(bits.GetBits(4));
  m_matrixMixdownPresent = bits.GetBits(1) != 0;
  if (m_matrixMixdownPresent) {
    m_matrixMixdownIdx = static_cast<int32_t>(bits.GetBits(2));
    m_pseudoSurround = bits.GetBits(1) != 0;
  }
  ReadList(bits, m_numFront, m_frontIsCpe, m_frontTag);
  ReadList(bits, m_numSide, m_sideIsCpe, m_sideTag);
  ReadList(bits, m_numBack, m_backIsCpe, m_backTag);
  ReadList(bits, m_numLfe, nullptr, m_lfeTag);
  ReadList(bits, m_numAssocData, nullptr, m_assocDataTag);
  ReadList(bits, m_numValidCc, m_ccIsIndSw, m_ccTag);
  bits.ByteAlign();
  m_commentBytes = static_cast<int32_t>(bits.GetBits(8));
  for (int i = 0; i < m_commentBytes; ++i) {
    const uint32_t byte = bits.GetBits(8);
    // The 8-bit count allows up to 255 bytes; all of them are read, but only the first 64 are
    // stored.
    if (i < 64) m_comment[i] = static_cast<uint8_t>(byte);
  }
  m_valid = true;
}

bool CProgramConfig::MatchesFirstElement(int32_t tag, bool isPair) {
  // The first call records the tag and kind and accepts them; after that, a call with (3, pair)
  // matches only if the first call was also (3, pair).
  if (!m_outputRemembered) {
    m_outputRemembered = true;
    m_outputIsPair = isPair;
    m_outputTag = tag;
    return true;
  }
  return m_outputTag == tag && m_outputIsPair == isPair;
}

}  // namespace engine::aac
