#pragma once
// The AC-3 core's state, one per decoder, and the procedures that share it. Internal to
// engine/ac3: callers go through ac3_dispatch.
#include <cstddef>
#include <cstdint>

#include "engine/ac3/ac3_core.h"
#include "engine/ac3/ac3_dither.h"
#include "engine/ac3/ac3_tables.h"
#include "engine/ac3/ac3_transform.h"
#include "engine/bit_reader.h"

namespace ac3 {

constexpr int kCplChannel = 5;  // index of the coupling channel in the channel arrays
constexpr int kLfeChannel = 6;
constexpr int kChannelSlots = 7;

// Fields of syncinfo() and bsi().
struct Ac3Bsi {
  int syncWord = 0;
  int fscod = 0, frmsizecod = 0, frameWords = 0;
  int bsid = 0, bsmod = 0, acmod = 0;
  int cmixlev = 0, surmixlev = 0, dsurmod = 0, lfeon = 0;
  int dialnorm = 0, compre = 0, compr = 0, langcode = 0, langcod = 0;
  int audprodie = 0, mixlevel = 0, roomtyp = 0;
  int dialnorm2 = 0, compr2e = 0, compr2 = 0, langcod2e = 0, langcod2 = 0;
  int audprodi2e = 0, mixlevel2 = 0, roomtyp2 = 0;
  int copyrightb = 0, origbs = 0;
  int timecod1e = 0, timecod1 = 0, timecod2e = 0, timecod2 = 0;
  int rateShift = 0;
  int fullChannels = 0;
};

struct Ac3Channel {
  // exponent strategy and where the exponent groups lie in the frame
  int expStrategy = 0;  // 0 reuse, 1 D15, 2 D25, 3 D45
  bool newExponents = false;
  int absExp = 0, groups = 0, groupSize = 1;
  size_t expPosition = 0;
  int gainRange = 0;
  int startMant = 0, endMant = 0;
  int fineSnr = 0, fastGainCode = 0;
  int deltaMode = 2;  // 0 reuse, 1 new, 2 none
  int deltaSegments = 0;
  uint8_t deltaOffset[8] = {}, deltaLength[8] = {}, deltaValue[8] = {};
  bool blockSwitch = false, dither = false, inCoupling = false;
  bool coordsSent = false;
  uint8_t exps[kMaxBins] = {};
  uint8_t bap[kMaxBins] = {};
  float coeffs[kMaxBins] = {};
  float cplCoord[18] = {};  // per coupling band
};

// The grouped mantissa classes (bap 1, 2 and 4) code two or three values in one field; a group
// read for one bin serves the next bins of its class, across channels, until it is used up.
struct Ac3MantissaGroups {
  const float* next3 = nullptr;
  const float* next5 = nullptr;
  const float* next11 = nullptr;
  int left3 = 0, left5 = 0, left11 = 0;
};

struct Ac3State {
  bool initialised = false;
  bool restart = true;        // next block restarts dither and repeat counter
  int errorState = 0;
  int repeatCount = 0;
  bool frameReady = false;    // block 0 of the current frame was set up
  const char* lastReport = "";

  // parameter block copy and what it selects
  Ac3ParamBlock params;
  int outputMode = 2, lfeOutput = 0, dualMono = 0, compression = 2;
  int outputChannels = 2;

  // frame and reader
  uint8_t frameBytes[kMaxFrameWords * 2 + 8] = {};
  engine::BitReader reader;
  Ac3Bsi bsi;
  int16_t summary[10] = {};

  // audio block side information
  float dynrng[2] = {1.0f, 1.0f};
  bool cplInUse = false, phaseFlagsInUse = false;
  int cplBegin = 0, cplEnd = 0, cplSubbands = 0, cplBands = 0;
  uint8_t cplBandStruct[18] = {};
  uint8_t cplBandEnd[18] = {};     // last sub-band + 1 of each coupling band
  uint8_t phaseFlag[18] = {};
  bool rematrixFlag[4] = {};
  int rematrixBands = 0;
  int sdcycod = 0, fdcycod = 0, sgaincod = 0, dbpbcod = 0, floorcod = 0;
  int csnroffst = 0;
  int cplFastLeak = 0, cplSlowLeak = 0;
  bool allocationChanged = true;  // bit allocation inputs other than exponents changed this block
  Ac3Channel ch[kChannelSlots];
  float cplMant[kMaxBins] = {};
  bool cplZero[kMaxBins] = {};

  // mantissa groups read but not yet handed out (reset every block)
  Ac3MantissaGroups groups;

  // dither generator
  int16_t ditherX = 1;
  float ditherScale = 0.5f;

  // output
  float matrix[6][6] = {};       // [input channel][output channel], gain included
  float acc[6][512] = {};        // unwindowed time samples per output channel
  float lastAcc[6][512] = {};
  float delay[6][256] = {};
  float mixLong[2][kMaxBins] = {};   // per output: the mixed coefficients of long blocks
  float mixShort[2][kMaxBins] = {};  // and of block pairs
  float time[512] = {};              // one transform's output
  bool reached[6] = {};
  Ac3Transform transform;
};

// Reports a condition into the state; a fatal one throws Ac3Error{12, message}.
void ac3_report(Ac3State& s, const char* message, bool fatal);

// Reads syncinfo() and bsi() from the reader into bsi; false when the sync word is wrong.
// Its report goes to s.
bool bsi_d(Ac3State& s, engine::BitReader& reader, Ac3Bsi& bsi);
void xdcall(Ac3State& s, int block);
void ac3_decode_channels(Ac3State& s);
void ac3_downmix_coefficients(Ac3State& s);

// The next value of the state's dither generator.
inline float ac3_next_dither(Ac3State& s) {
  s.ditherX = ac3_dither_step(s.ditherX);
  return ac3_dither_value(s.ditherX, s.ditherScale);
}

}  // namespace ac3
