#pragma once
// The AC-3 (ATSC A/52) core: procedural, entered only through ac3_dispatch with the caller's
// core state. A frame is decoded by function 1 (header) followed by function 3 for blocks
// 0 to 5 in order. Each decoder owns its state (Ac3FrameDecoder makes one), so decoders on
// different threads never share anything; one state is used by one thread at a time.
// A fatal condition inside function 3 throws Ac3Error (ac3_error.h) with code 12 and leaves
// the block unfinished; the next frame's block 0 starts afresh from its header.
#include <cstdint>

namespace ac3 {

// Function codes (low 16 bits of the code word; for function 3 the high 16 bits carry the
// caller's damage indication for the block: 0 none, > 0 repeat, < 0 mute).
enum Ac3Function : int32_t { kAc3Init = 0, kAc3ParseHeader = 1, kAc3DecodeBlock = 3 };

// Statuses in the high 16 bits of a result word.
enum Ac3HeaderStatus : int {
  kAc3HeaderOk = 0,
  kAc3NoSyncWord = 1,        // the frame does not start with 0x0B77 or 0xEED0
  kAc3BadSampleRate = 2,     // fscod 3
  kAc3BadFrameSize = 3,      // frmsizecod 38 or more
  kAc3BadBsid = 4,           // bsid above 10
};
enum Ac3BlockState : int { kAc3BlockOk = 0, kAc3BlockRepeat = 1, kAc3BlockMute = 2, kAc3BlockBadBsid = 3 };

constexpr uint32_t kAc3CoreId = 0x0405;
constexpr uint32_t kAc3BadFunction = 0xFFFFFFFFu;

// Output slots of the channel pointer table.
enum Ac3Slot : int { kSlotLeft = 0, kSlotCentre, kSlotRight, kSlotLeftSurround, kSlotRightSurround, kSlotLfe };

// The caller's parameter block. Function 1 reads count to format, function 3 all fields.
// The frame must hold as many 16-bit words (host order) as its header's frame length.
struct Ac3ParamBlock {
  int16_t count = 17;
  const uint16_t* frame = nullptr;
  int16_t bitOffset = 0;
  int16_t reserved0 = 0;
  int16_t format = 0;                      // bits 14-15: 2 = one byte per word, else 16-bit words
  float* const* channelPointers = nullptr; // 6 slots: L, C, R, Ls, Rs, LFE
  const int16_t* strides = nullptr;        // floats between samples of each slot
  const int16_t* slotWords = nullptr;      // not read
  int16_t outputConfig = 2;                // bits 0-2 mode, bit 3 LFE, bits 8-9 dual mono, 12-13 compression
  int16_t block = 0;
  float cutFactor = 0.0f;
  float boostFactor = 1.0f;
  float pcmScale = 1.0f;
  int16_t repeatLimit = 0;
  const float* downmixMatrix = nullptr;    // 6 x 6, [input channel][output channel], or none
  const float* karaoke = nullptr;          // three (level, pan) pairs
  int16_t reserved1 = 0;
};

// The result: word = status * 65536 + 0x0405; summary is the 10-word summary block after
// function 1 (a pointer of its own: on 64-bit hosts it does not fit beside the word).
struct Ac3Result {
  uint32_t word = 0;
  const int16_t* summary = nullptr;
  int Status() const { return static_cast<int>(word >> 16); }
};

// One decoder's whole core state (ac3_state.h); made and owned by Ac3FrameDecoder.
struct Ac3State;

Ac3Result ac3_dispatch(Ac3State& state, int32_t code, const Ac3ParamBlock* params);

// Output configuration word for the filter's usual parameters.
constexpr int16_t Ac3OutputConfig(int mode, bool lfe, int dualMono, int compression) {
  return static_cast<int16_t>((mode & 7) | (lfe ? 8 : 0) | ((dualMono & 3) << 8) | ((compression & 3) << 12));
}

// The last report the core made (message and whether it was fatal), for diagnostics.
const char* ac3_last_report(const Ac3State& state);

}  // namespace ac3
