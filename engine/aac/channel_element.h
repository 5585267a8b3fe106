#pragma once
// The element decoders: CSingleChannelElement (single channel and LFE elements) and
// CChannelPairElement. Read takes one element from the bit reader; Output finishes its
// channels (stereo tools, TNS, filterbank) and writes their samples.
#include <cstdint>

#include "engine/aac/aac_frame_format.h"
#include "engine/aac/bit_stream.h"
#include "engine/aac/block.h"
#include "engine/aac/channel_info.h"

namespace engine::aac {

class CChannelElement {
 public:
  explicit CChannelElement(CBitStream& bits) : m_bits(bits) {}
  virtual ~CChannelElement() = default;

  // Reads the element; returns its element_instance_tag.
  virtual int32_t Read(const AacFrameFormat& format) = 0;
  // Writes 1024 sample frames starting at `output`, channel after channel with `interleave`.
  virtual void Output(float* output, int interleave) = 0;

 protected:
  // One channel's stream of data, global_gain first; reads ics_info() unless the pair shares it.
  CBlock* ReadChannelStream(CChannelInfo& info, CLongBlock& longBlock, CShortBlock& shortBlock);

  CBitStream& m_bits;
  CBitField m_elementInstanceTag{4};
  CBitField m_globalGain{8};
};

class CSingleChannelElement : public CChannelElement {
 public:
  using CChannelElement::CChannelElement;
  int32_t Read(const AacFrameFormat& format) override;
  void Output(float* output, int interleave) override;

 private:
  CChannelInfo m_info;
  CLongBlock m_longBlock;
  CShortBlock m_shortBlock;
  CBlock* m_block = nullptr;
  COverlapState m_overlap;
};

struct CMsMask {
  int32_t present = 0;  // ms_mask_present: 0 none, 1 per band, 2 all bands
  uint8_t used[8][64] = {};
};

class CChannelPairElement : public CChannelElement {
 public:
  using CChannelElement::CChannelElement;
  int32_t Read(const AacFrameFormat& format) override;
  void Output(float* output, int interleave) override;

 private:
  void ApplyMidSide();
  void ApplyIntensity();

  bool m_commonWindow = false;
  CChannelInfo m_info[2];
  CMsMask m_msMask;
  CLongBlock m_longBlock[2];
  CShortBlock m_shortBlock[2];
  CBlock* m_block[2] = {nullptr, nullptr};
  COverlapState m_overlap[2];
};

}  // namespace engine::aac
