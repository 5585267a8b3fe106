// Entry point, frame header, block control and time-domain output of the AC-3 core.
#include <cstring>

#include "engine/ac3/ac3_error.h"
#include "engine/ac3/ac3_state.h"

namespace ac3 {

// Every report becomes the last one returned by ac3_last_report. A fatal report then throws
// Ac3Error with code 12, so nothing after the call in the reporting function runs.
void ac3_report(Ac3State& s, const char* message, bool fatal) {
  s.lastReport = message;
  if (fatal) throw Ac3Error{12, message};
}

const char* ac3_last_report(const Ac3State& state) { return state.lastReport; }

// Parses the bit stream information from the reader's current position, which must be the frame's
// first bit. It returns false only when the first 16 bits are not a sync word, and the other
// fields then keep their reset values.
bool bsi_d(Ac3State& s, engine::BitReader& r, Ac3Bsi& b) {
  // The reset comes first so that every optional field the stream omits reads as its default, not
  // as the previous frame's value.
  b = Ac3Bsi{};
  b.syncWord = static_cast<int>(r.Read(16));
  if (b.syncWord != 0x0B77 && b.syncWord != 0xEED0) return false;
  r.Skip(16);  // crc1
  b.fscod = static_cast<int>(r.Read(2));
  b.frmsizecod = static_cast<int>(r.Read(6));
  b.frameWords = FrameWords(b.fscod, b.frmsizecod);
  b.bsid = static_cast<int>(r.Read(5));
  b.bsmod = static_cast<int>(r.Read(3));
  b.acmod = static_cast<int>(r.Read(3));
  b.fullChannels = kFullChannels[b.acmod];
  // The centre mix level is present only for acmod 3, 5 and 7: odd modes other than 1, which is a
  // centre channel alone.
  if ((b.acmod & 1) && b.acmod != 1) b.cmixlev = static_cast<int>(r.Read(2));
  // The surround mix level is present for acmod 4 to 7.
  if (b.acmod & 4) b.surmixlev = static_cast<int>(r.Read(2));
  if (b.acmod == 2) b.dsurmod = static_cast<int>(r.Read(2));
  b.lfeon = static_cast<int>(r.Read(1));
  b.dialnorm = static_cast<int>(r.Read(5));
  if ((b.compre = static_cast<int>(r.Read(1)))) b.compr = static_cast<int>(r.Read(8));
  if ((b.langcode = static_cast<int>(r.Read(1)))) b.langcod = static_cast<int>(r.Read(8));
  if ((b.audprodie = static_cast<int>(r.Read(1)))) {
    b.mixlevel = static_cast<int>(r.Read(5));
    b.roomtyp = static_cast<int>(r.Read(2));
  }
  // acmod 0 carries two independent programmes, so the second programme has its own dialogue
  // level, compression, language and production fields.
  if (b.acmod == 0) {
    b.dialnorm2 = static_cast<int>(r.Read(5));
    if ((b.compr2e = static_cast<int>(r.Read(1)))) b.compr2 = static_cast<int>(r.Read(8));
    if ((b.langcod2e = static_cast<int>(r.Read(1)))) b.langcod2 = static_cast<int>(r.Read(8));
    if ((b.audprodi2e = static_cast<int>(r.Read(1)))) {
      b.mixlevel2 = static_cast<int>(r.Read(5));
      b.roomtyp2 = static_cast<int>(r.Read(2));
    }
  }
  b.copyrightb = static_cast<int>(r.Read(1));
  b.origbs = static_cast<int>(r.Read(1));
  if ((b.timecod1e = static_cast<int>(r.Read(1)))) b.timecod1 = static_cast<int>(r.Read(14));
  if ((b.timecod2e = static_cast<int>(r.Read(1)))) b.timecod2 = static_cast<int>(r.Read(14));
  // The additional bsi length is the 6-bit field plus one, in bytes; a field of 5 skips 48 bits.
  if (r.Read(1)) {  // addbsie
    int length = static_cast<int>(r.Read(6)) + 1;
    ac3_report(s, "bsi_d: additional bsi being skipped", false);
    r.Skip(static_cast<size_t>(length) * 8);
  }
  // bsid 9 gives shift 1 and bsid 10 gives shift 2. Ac3FrameDecoder::ParseHeader shifts the table
  // sample rate right by this value.
  b.rateShift = b.bsid == 9 ? 1 : b.bsid == 10 ? 2 : 0;
  return true;
}

namespace {

// Copies the caller's words into the big-endian byte image the bit reader walks.
size_t LoadFrame(Ac3State& s, const Ac3ParamBlock& p, size_t words) {
  // The cap keeps the copy inside frameBytes, whatever length the header claims.
  if (words > kMaxFrameWords) words = kMaxFrameWords;
  // Format bits 14-15 equal to 2 mean each input element holds one byte in its low 8 bits, so
  // words*2 elements are read. Otherwise each word is split high byte first: 0x0B77 becomes 0x0B,
  // then 0x77.
  bool bytesPerWord = ((p.format >> 14) & 3) == 2;
  // Distinct arrays: the loops then run on whole vectors.
  uint8_t* __restrict bytes = s.frameBytes;
  const uint16_t* __restrict frame = p.frame;
  if (bytesPerWord) {
    for (size_t i = 0; i < words * 2; ++i) bytes[i] = static_cast<uint8_t>(frame[i]);
  } else {
    for (size_t i = 0; i < words; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(frame[i] >> 8);
      bytes[2 * i + 1] = static_cast<uint8_t>(frame[i]);
    }
  }
  // Both layouts give two bytes per word.
  return words * 2;
}

Ac3Result ParseHeader(Ac3State& s, const Ac3ParamBlock* p) {
  Ac3Result result;
  result.summary = s.summary;
  // A missing block or frame reports no sync word and leaves the summary as it was.
  if (!p || !p->frame) {
    result.word = (kAc3NoSyncWord << 16) | kAc3CoreId;
    return result;
  }
  // The header needs at most the first 10 words... plus additional bsi; read what the
  // largest header can span, bounded by the largest frame.
  size_t bytes = LoadFrame(s, *p, 10);
  engine::BitReader reader(s.frameBytes, bytes);
  Ac3Bsi b;
  int status = kAc3HeaderOk;
  // Only the first failing check is reported, in this order. The summary below is still filled for
  // a bad header, from whatever bsi_d read.
  if (!bsi_d(s, reader, b)) status = kAc3NoSyncWord;
  else if (b.bsid > 10) status = kAc3BadBsid;
  else if (b.fscod == 3) status = kAc3BadSampleRate;
  else if (b.frmsizecod >= 38) status = kAc3BadFrameSize;

  int16_t* w = s.summary;
  std::memset(w, 0, sizeof(s.summary));
  w[0] = 10;
  // Worked example: fscod 0, frmsizecod 10, shift 0, LFE on and acmod 7 give 2560 + 8 + 7 = 2575.
  // fscod 2 sets bit 15, so the cast makes the word negative; readers mask after shifting.
  w[1] = static_cast<int16_t>(b.fscod * 16384 + b.frmsizecod * 256 + b.rateShift * 16 + b.lfeon * 8 + b.acmod);
  w[2] = static_cast<int16_t>(b.frameWords);
  // For a 384-word frame this is 48 + 192 - 1 = 239.
  w[3] = static_cast<int16_t>(b.frameWords / 8 + b.frameWords / 2 - 1);
  w[4] = static_cast<int16_t>(b.bsid * 2048 + b.bsmod * 256 + b.cmixlev * 64 + b.surmixlev * 16 + b.dsurmod * 4 +
                              b.copyrightb * 2 + b.origbs);
  w[5] = static_cast<int16_t>(b.dialnorm2 * 256 + b.dialnorm);
  w[6] = static_cast<int16_t>(b.langcod2 * 256 + b.langcod);
  w[7] = static_cast<int16_t>(b.audprodi2e * 32768 + b.roomtyp2 * 8192 + b.mixlevel2 * 256 + b.audprodie * 128 +
                              b.roomtyp * 32 + b.mixlevel);
  w[8] = static_cast<int16_t>(b.timecod1e * 16384 + b.timecod1);
  w[9] = static_cast<int16_t>(b.timecod2e * 16384 + b.timecod2);
  result.word = (static_cast<uint32_t>(status) << 16) | kAc3CoreId;
  return result;
}

// Prepares the state for one block. The error state is reset only at block 0, and damage only
// moves it away from Ok, so one damaged block keeps the rest of its frame repeated or muted.
void BlockSetup(Ac3State& s, const Ac3ParamBlock& p, int damage) {
  // Init sets restart, so the dither generator, its scale and the repeat counter start over on the
  // first block after it.
  if (s.restart) {
    s.ditherX = 1;
    s.repeatCount = 0;
    s.ditherScale = 0.5f;
    s.restart = false;
  }
  s.params = p;
  s.outputMode = p.outputConfig & 7;
  s.lfeOutput = (p.outputConfig >> 3) & 1;
  s.dualMono = (p.outputConfig >> 8) & 3;
  s.compression = (p.outputConfig >> 12) & 3;
  // Only mono and stereo outputs are built; every other mode is served as stereo.
  s.outputChannels = s.outputMode == 1 ? 1 : 2;
  if (p.block == 0) {
    s.errorState = kAc3BlockOk;
    s.frameReady = false;
  }
  if (s.errorState == kAc3BlockOk) {
    if (damage > 0) s.errorState = kAc3BlockRepeat;
    else if (damage < 0) s.errorState = kAc3BlockMute;
  }
  // repeatCount is cleared only on restart, so it counts repeated blocks across frames. With a
  // limit of 2, the third repeated block is muted; a limit of 0 never mutes.
  if (s.errorState == kAc3BlockRepeat && p.repeatLimit > 0 && ++s.repeatCount > p.repeatLimit)
    s.errorState = kAc3BlockMute;
}

// Runs for block 0 only. It leaves s.reader just past the bit stream information, ready for the
// block decoding that follows.
void FrameSetup(Ac3State& s, const Ac3ParamBlock& p) {
  // Read the header first to learn the frame length, then load the whole frame.
  size_t bytes = LoadFrame(s, p, 10);
  s.reader.Reset(s.frameBytes, bytes);
  Ac3Bsi probe;
  // A frame length of 0 leaves nothing to load, so the frame is muted.
  if (!bsi_d(s, s.reader, probe) || probe.frameWords == 0) {
    s.errorState = kAc3BlockMute;
    return;
  }
  bytes = LoadFrame(s, p, static_cast<size_t>(probe.frameWords));
  s.reader.Reset(s.frameBytes, bytes);
  // The header is parsed again on the full image so that s.bsi and the reader position come from
  // the same load.
  bsi_d(s, s.reader, s.bsi);
  // Both dynamic range gains start each frame at unity.
  s.dynrng[0] = s.dynrng[1] = 1.0f;
  if (s.bsi.bsid > 10) {
    // BadBsid is neither Ok nor Repeat, so every block of this frame takes the mute path.
    s.errorState = kAc3BlockBadBsid;
    return;
  }
  s.frameReady = true;
}

// Windows one output's block and overlaps it with the previous block's second half.
void Overlap(const float* __restrict w, const float* __restrict acc, float* __restrict delay, float* __restrict out) {
  // The first half of the 512-value accumulator is windowed into the output. The second half,
  // windowed with the mirrored window, becomes the next block's delay.
  for (int n = 0; n < 256; ++n) {
    out[n] = w[n] * acc[n] + delay[n];
    delay[n] = w[255 - n] * acc[256 + n];
  }
}

// Writes 256 samples per output channel. Overlap runs even when a channel's pointer is null, so
// its delay line still advances.
void WindowOutput(Ac3State& s) {
  const float* w = Derived().window;
  const Ac3ParamBlock& p = s.params;
  float samples[2][256];
  float* out[2] = {};
  int stride[2] = {1, 1};
  for (int o = 0; o < s.outputChannels; ++o) {
    // Mono goes to the centre slot; stereo goes to the left and right slots.
    int slot = s.outputChannels == 1 ? kSlotCentre : (o == 0 ? kSlotLeft : kSlotRight);
    out[o] = p.channelPointers ? p.channelPointers[slot] : nullptr;
    stride[o] = p.strides ? p.strides[slot] : 1;
    Overlap(w, s.acc[o], s.delay[o], samples[o]);
  }
  // The fast path needs right to sit one float after left with both strides at 2, as
  // Ac3FrameDecoder sets them.
  if (s.outputChannels == 2 && out[0] && out[1] == out[0] + 1 && stride[0] == 2 && stride[1] == 2) {
    // Interleaved stereo, the decoder filter's layout.
    float* __restrict both = out[0];
    for (int n = 0; n < 256; ++n) both[2 * n] = samples[0][n], both[2 * n + 1] = samples[1][n];
    return;
  }
  // Otherwise each slot is written with its own stride, and a null slot is skipped.
  for (int o = 0; o < s.outputChannels; ++o)
    if (out[o])
      for (int n = 0; n < 256; ++n) out[o][n * stride[o]] = samples[o][n];
}

Ac3Result DecodeBlock(Ac3State& s, int32_t code, const Ac3ParamBlock* p) {
  // The fatal report throws, so *p is never read when it is null or its block number is out of
  // range.
  if (!p || p->block < 0 || p->block > 5) {
    ac3_report(s, "ac3_dec: bad parameter block", true);
  }
  // The high 16 bits are read as signed: a code of 0xFFFF0003 gives damage -1, which means mute.
  int damage = static_cast<int16_t>(static_cast<uint32_t>(code) >> 16);
  BlockSetup(s, *p, damage);
  if (p->block == 0 && s.errorState == kAc3BlockOk) FrameSetup(s, *p);
  // Blocks 1 to 5 of a frame whose block 0 failed or threw have no frame to read, so they are
  // muted.
  if (s.errorState == kAc3BlockOk && !s.frameReady) s.errorState = kAc3BlockMute;

  if (s.errorState == kAc3BlockOk) {
    // Outputs whose reached flag is still false after decoding get silence rather than the
    // previous block's values.
    for (int o = 0; o < 6; ++o) s.reached[o] = false;
    xdcall(s, p->block);
    ac3_downmix_coefficients(s);
    ac3_decode_channels(s);
    for (int o = 0; o < s.outputChannels; ++o) {
      if (!s.reached[o]) std::memset(s.acc[o], 0, sizeof(s.acc[o]));
      // The last good block is kept for the repeat path.
      std::memcpy(s.lastAcc[o], s.acc[o], sizeof(s.acc[o]));
    }
  } else if (s.errorState == kAc3BlockRepeat) {
    ac3_report(s, "ac3_dec: repeating previous block", false);
    // A repeat reuses the last good coefficients, but they are windowed against the current delay
    // line.
    for (int o = 0; o < s.outputChannels; ++o) std::memcpy(s.acc[o], s.lastAcc[o], sizeof(s.acc[o]));
  } else {
    ac3_report(s, "ac3_dec: muting", false);
    for (int o = 0; o < s.outputChannels; ++o) std::memset(s.acc[o], 0, sizeof(s.acc[o]));
  }
  WindowOutput(s);
  Ac3Result result;
  result.word = (static_cast<uint32_t>(s.errorState) << 16) | kAc3CoreId;
  return result;
}

}  // namespace

Ac3Result ac3_dispatch(Ac3State& s, int32_t code, const Ac3ParamBlock* params) {
  // The low 16 bits of the code select the function.
  switch (code & 0xFFFF) {
    case kAc3Init:
      s.initialised = true;
      // Init clears neither the delay lines nor lastAcc; it only schedules the restart done in
      // BlockSetup.
      s.restart = true;
      return Ac3Result{kAc3CoreId, nullptr};
    case kAc3ParseHeader:
      return ParseHeader(s, params);
    case kAc3DecodeBlock:
      // The exception passes on to the caller after frameReady is cleared, so the frame's later
      // blocks are muted until the next block 0 reads a new header.
      try {
        return DecodeBlock(s, code, params);
      } catch (...) {
        s.frameReady = false;  // the rest of this frame cannot be read
        throw;
      }
    default:
      // An unknown code gets an all-ones word instead of a status combined with the core id.
      return Ac3Result{kAc3BadFunction, nullptr};
  }
}

}  // namespace ac3
