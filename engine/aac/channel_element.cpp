/*
 * Decodes single-channel and channel-pair elements in two phases: Read parses the element's bits
 * into the blocks, and Output then runs the stereo tools, TNS and synthesis on them. Output does
 * nothing while a block pointer is null and clears the pointers when it finishes, so each Read is
 * output at most once. A pair with a common window reads ics_info() once into the first info and
 * copies it, so ReadChannelStream skips it because m_valid is already set. Each channel has its
 * own long block, short block and overlap state, and the overlap state carries over to the next
 * element.
 */
#include "engine/aac/channel_element.h"

#include <cmath>

namespace engine::aac {
namespace {

// True for the two intensity codebooks. Their bands code no lines of their own, and their scale
// factor slot holds an intensity position.
bool IsIntensity(int codebook) {
  return codebook == CBlock::kIntensityOutOfPhase || codebook == CBlock::kIntensityInPhase;
}

}  // namespace

// Picks the block by window sequence: eight-short goes to the short block and the three long
// sequences to the long block. The returned pointer aliases one of the caller's blocks.
CBlock* CChannelElement::ReadChannelStream(CChannelInfo& info, CLongBlock& longBlock, CShortBlock& shortBlock) {
  const int globalGain = m_globalGain.Read(m_bits);
  // global_gain comes before ics_info() in the stream, so the gain has to be read first.
  if (!info.m_valid) info.Read(m_bits);
  CBlock* block = info.IsShort() ? static_cast<CBlock*>(&shortBlock) : &longBlock;
  block->Read(m_bits, info, globalGain);
  return block;
}

int32_t CSingleChannelElement::Read(const AacFrameFormat& format) {
  // Cleared first so that if the read throws, Output skips this element instead of synthesising a
  // half-read block.
  m_block = nullptr;
  const int32_t tag = m_elementInstanceTag.Read(m_bits);
  // Clearing m_valid makes ReadChannelStream read this channel's own ics_info().
  m_info.Reset(format);
  m_block = ReadChannelStream(m_info, m_longBlock, m_shortBlock);
  return tag;
}

void CSingleChannelElement::Output(float* output, int interleave) {
  if (m_block == nullptr) return;
  m_block->ApplyTns();
  m_block->Synthesize(m_overlap, output, interleave);
  m_block = nullptr;
}

int32_t CChannelPairElement::Read(const AacFrameFormat& format) {
  m_block[0] = m_block[1] = nullptr;
  const int32_t tag = m_elementInstanceTag.Read(m_bits);
  m_info[0].Reset(format);
  m_info[1].Reset(format);
  m_commonWindow = m_bits.GetBits(1) != 0;
  m_msMask.present = 0;
  if (m_commonWindow) {
    m_info[0].Read(m_bits);
    // The copy also carries m_valid, so the second channel's ics_info() is not read again.
    m_info[1] = m_info[0];
    m_msMask.present = static_cast<int32_t>(m_bits.GetBits(2));
    if (m_msMask.present == 3) throw CChannelInfo::EInvalidData("Reserved ms_mask_present");
    // Flags are stored group by group, for bands below max_sfb only. With present 2 each flag is
    // set to 1 without reading any bits.
    for (int g = 0; g < m_info[0].m_numGroups; ++g) {
      for (int b = 0; b < m_info[0].m_maxSfb; ++b) {
        m_msMask.used[g][b] = m_msMask.present == 1 ? static_cast<uint8_t>(m_bits.GetBits(1))
                                                    : static_cast<uint8_t>(m_msMask.present == 2);
      }
    }
  }
  // Both channels are read before either pointer is stored. A throw in either read therefore
  // leaves both pointers null, and Output skips the pair.
  CBlock* first = ReadChannelStream(m_info[0], m_longBlock[0], m_shortBlock[0]);
  CBlock* second = ReadChannelStream(m_info[1], m_longBlock[1], m_shortBlock[1]);
  m_block[0] = first;
  m_block[1] = second;
  return tag;
}

// Turns mid/side bands back into left/right in place: M 3 and S 1 give left 4 and right 2. It uses
// the first channel's layout, which both channels share because this runs only with a common
// window.
void CChannelPairElement::ApplyMidSide() {
  const CChannelInfo& info = m_info[0];
  float* left = m_block[0]->Spectrum();
  float* right = m_block[1]->Spectrum();
  int windowBase = 0;
  for (int g = 0; g < info.m_numGroups; ++g) {
    for (int b = 0; b < info.m_maxSfb; ++b) {
      if (!m_msMask.used[g][b] || IsIntensity(m_block[1]->Codebook(g, b))) continue;
      // Windows of a group are consecutive, and windowBase counts the windows of earlier groups.
      // With groups of 3 and 5, the second group's windows start at 3 * 128 = 384.
      for (int w = 0; w < info.m_groupLength[g]; ++w) {
        const int base = (windowBase + w) * info.WindowLength();
        for (int k = base + info.m_swbOffset[b]; k < base + info.m_swbOffset[b + 1]; ++k) {
          const float mid = left[k];
          const float side = right[k];
          left[k] = mid + side;
          right[k] = mid - side;
        }
      }
    }
    windowBase += info.m_groupLength[g];
  }
}

// Rebuilds each intensity band of the second channel as left * 2^(-position/4); position 4 gives
// 0.5. Because it runs after ApplyMidSide, it copies the already restored left channel.
void CChannelPairElement::ApplyIntensity() {
  // The band layout is the intensity-coded second channel's own: without a common window it
  // may differ from the first channel's.
  const CChannelInfo& info = m_info[1];
  const float* left = m_block[0]->Spectrum();
  float* right = m_block[1]->Spectrum();
  int windowBase = 0;
  for (int g = 0; g < info.m_numGroups; ++g) {
    for (int b = 0; b < info.m_maxSfb; ++b) {
      const int codebook = m_block[1]->Codebook(g, b);
      if (!IsIntensity(codebook)) continue;
      // In phase for codebook 15, out of phase for 14; a set M/S flag inverts the sign. With
      // ms_mask_present 2 every flag counts as set, as the streams of common encoders expect.
      bool negate = codebook == CBlock::kIntensityOutOfPhase;
      if (m_commonWindow && m_msMask.present != 0 && m_msMask.used[g][b]) negate = !negate;
      float scale = std::exp2(-0.25f * static_cast<float>(m_block[1]->ScaleFactor(g, b)));
      if (negate) scale = -scale;
      for (int w = 0; w < info.m_groupLength[g]; ++w) {
        const int base = (windowBase + w) * info.WindowLength();
        for (int k = base + info.m_swbOffset[b]; k < base + info.m_swbOffset[b + 1]; ++k) right[k] = left[k] * scale;
      }
    }
    windowBase += info.m_groupLength[g];
  }
}

// M/S runs before intensity so that intensity copies the decoded left channel; TNS and synthesis
// follow per channel. output + ch with interleave 2 puts left at 0, 2, 4 and right at 1, 3, 5.
void CChannelPairElement::Output(float* output, int interleave) {
  if (m_block[0] == nullptr || m_block[1] == nullptr) return;
  if (m_commonWindow && m_msMask.present != 0) ApplyMidSide();
  ApplyIntensity();
  for (int ch = 0; ch < 2; ++ch) {
    m_block[ch]->ApplyTns();
    m_block[ch]->Synthesize(m_overlap[ch], output + ch, interleave);
  }
  m_block[0] = m_block[1] = nullptr;
}

}  // namespace engine::aac
