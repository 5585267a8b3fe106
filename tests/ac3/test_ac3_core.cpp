// The core's header statuses and summary, its fatal reports for inconsistent blocks, the
// dither generator and the gains, on small synthetic frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/ac3/ac3_core.h"
#include "engine/ac3/ac3_error.h"
#include "engine/ac3/ac3_frame_decoder.h"
#include "engine/ac3/ac3_frame_splitter.h"
#include "engine/ac3/ac3_state.h"
#include "tests/ac3/ac3_frame_builder.h"

namespace {

using ac3_test::BuildFrame;
using ac3_test::FrameFields;

class Ac3Core : public ::testing::Test {
 protected:
  void SetUp() override {
    m_decoder.Start();
  }

  std::vector<uint16_t> Words(const std::vector<uint8_t>& bytes) {
    std::vector<uint16_t> words(ac3::kMaxFrameWords, 0);
    ac3::Ac3BytesToWords(bytes.data(), std::min(bytes.size(), words.size() * 2) / 2, words.data());
    return words;
  }

  ac3::Ac3FrameHeader Header(const FrameFields& f) { return m_decoder.ParseHeader(Words(BuildFrame(f)).data()); }

  // Decodes one synthetic frame; returns the core's fatal message, or "" when it decoded.
  std::string Decode(const FrameFields& f, std::vector<float>* out = nullptr) {
    std::vector<uint16_t> words = Words(BuildFrame(f));
    ac3::Ac3FrameHeader header = m_decoder.ParseHeader(words.data());
    EXPECT_EQ(header.status, 0);
    std::vector<float> pcm(ac3::kAc3SamplesPerFrame * 2);
    try {
      m_decoder.DecodeBlocks(words.data(), header.channels, pcm.data());
    } catch (const ac3::Ac3Error& e) {
      EXPECT_EQ(e.code, 12);
      return e.message;
    }
    if (out) *out = pcm;
    return "";
  }

  ac3::Ac3FrameDecoder m_decoder;
};

TEST_F(Ac3Core, HeaderStatusesAndRates) {
  struct Case {
    const char* what;
    std::function<void(FrameFields&)> change;
    int status;
    int sampleRate;
    int channels;
  };
  const Case cases[] = {
      {"1/0 at 48 kHz", [](FrameFields&) {}, 0, 48000, 1},
      {"0xEED0 sync word", [](FrameFields& f) { f.sync = 0xEED0; }, 0, 48000, 1},
      {"no sync word", [](FrameFields& f) { f.sync = 0x1234; }, ac3::kAc3NoSyncWord, 0, 0},
      {"bsid 11", [](FrameFields& f) { f.bsid = 11; }, ac3::kAc3BadBsid, 0, 0},
      {"fscod 3", [](FrameFields& f) { f.fscod = 3; }, ac3::kAc3BadSampleRate, 0, 0},
      {"fscod 3 and bsid 11", [](FrameFields& f) { f.fscod = 3, f.bsid = 11; }, ac3::kAc3BadBsid, 0, 0},
      {"frmsizecod 38", [](FrameFields& f) { f.frmsizecod = 38; }, ac3::kAc3BadFrameSize, 0, 0},
      {"bsid 9 at 32 kHz: half rate", [](FrameFields& f) { f.bsid = 9, f.fscod = 2; }, 0, 16000, 1},
      {"bsid 10 at 48 kHz: quarter rate", [](FrameFields& f) { f.bsid = 10; }, 0, 12000, 1},
      {"2/0 at 128 kbit/s", [](FrameFields& f) { f.acmod = 2, f.frmsizecod = 16; }, 0, 48000, 2},
      {"3/2 downmixed to stereo", [](FrameFields& f) { f.acmod = 7; }, 0, 48000, 2},
      {"1+1 as two channels", [](FrameFields& f) { f.acmod = 0; }, 0, 48000, 2},
  };
  for (const Case& c : cases) {
    FrameFields f;
    c.change(f);
    ac3::Ac3FrameHeader h = Header(f);
    EXPECT_EQ(h.status, c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(h.sampleRate, c.sampleRate) << c.what;
      EXPECT_EQ(h.channels, c.channels) << c.what;
    }
  }
}

TEST_F(Ac3Core, SummaryBlockDescribesTheFrame) {
  FrameFields f;
  f.acmod = 2, f.frmsizecod = 16, f.fscod = 0, f.dialnorm = 27;
  std::vector<uint16_t> words = Words(BuildFrame(f));
  ac3::Ac3ParamBlock params;
  params.count = 5;
  params.frame = words.data();
  ac3::Ac3Result r = ac3::ac3_dispatch(m_decoder.State(), ac3::kAc3ParseHeader, &params);
  EXPECT_EQ(r.word & 0xFFFF, ac3::kAc3CoreId);
  ASSERT_NE(r.summary, nullptr);
  EXPECT_EQ(r.summary[0], 10);
  EXPECT_EQ(r.summary[1], 16 * 256 + 2);  // fscod 0, frmsizecod 16, acmod 2
  EXPECT_EQ(r.summary[2], 256);           // 128 kbit/s at 48 kHz
  EXPECT_EQ(r.summary[3], 256 / 8 + 256 / 2 - 1);
  EXPECT_EQ(r.summary[4], 8 * 2048);      // bsid 8
  EXPECT_EQ(r.summary[5], 27);
  EXPECT_EQ(ac3::ac3_dispatch(m_decoder.State(), 7, &params).word, ac3::kAc3BadFunction);
}

TEST_F(Ac3Core, InconsistentBlocksAreFatal) {
  struct Case {
    const char* what;
    std::function<void(FrameFields&)> change;
    const char* message;  // "" when the frame decodes
  };
  const Case cases[] = {
      {"plain frame", [](FrameFields&) {}, ""},
      {"chbwcod 60", [](FrameFields& f) { f.chbwcod = 60; }, ""},
      {"chbwcod 61", [](FrameFields& f) { f.chbwcod = 61; }, "xdcall: chbwcod too high"},
      {"block 0 reuses the coupling strategy", [](FrameFields& f) { f.blockZeroCouplingStrategy = false; },
       "xdcall: trying to reuse coupling strategy in block 0"},
      {"delta ends at band 49", [](FrameFields& f) { f.delta = {20, 15, 5, 10, 5, 2}; }, ""},
      {"delta writes band 50", [](FrameFields& f) { f.delta = {20, 15, 5, 11, 5, 2}; },
       "expand_delta: delta bit alloc past end of array"},
      {"10 bytes of additional bsi", [](FrameFields& f) { f.addbsiBytes = 10; }, ""},
      {"stereo frame", [](FrameFields& f) { f.acmod = 2; }, ""},
      {"1+1 frame", [](FrameFields& f) { f.acmod = 0; }, ""},
      {"coupling in a 1+1 frame", [](FrameFields& f) { f.acmod = 0, f.coupling = true; },
       "xdcall: can't couple in 1+1 dual mono mode"},
  };
  for (const Case& c : cases) {
    FrameFields f;
    c.change(f);
    EXPECT_EQ(Decode(f), c.message) << c.what;
  }
  // After a fatal block the next frame decodes again from its own header.
  EXPECT_EQ(Decode(FrameFields{}), "");
}

TEST_F(Ac3Core, AdditionalBsiIsReportedAndSkipped) {
  FrameFields f;
  f.addbsiBytes = 10;
  EXPECT_EQ(Decode(f), "");
  EXPECT_STREQ(ac3::ac3_last_report(m_decoder.State()), "bsi_d: additional bsi being skipped");
}

TEST_F(Ac3Core, DitherGeneratorRestartsAtInit) {
  ac3::Ac3State& s = m_decoder.State();
  ac3::ac3_dispatch(s, ac3::kAc3Init, nullptr);
  // The generator restarts at the next block; its first two values after x = 1.
  s.restart = false, s.ditherX = 1, s.ditherScale = 0.5f;
  EXPECT_FLOAT_EQ(ac3::ac3_next_dither(s), 0.5f * -17547 / 32768.0f);
  const int16_t second = static_cast<int16_t>(static_cast<uint16_t>(-17547 * 47989));
  EXPECT_FLOAT_EQ(ac3::ac3_next_dither(s), 0.5f * second / 32768.0f);
}

// Silence first, so that the delay lines hold nothing, then one dithered frame after Start.
std::vector<float> DitheredFrame(ac3::Ac3FrameDecoder& decoder, const std::function<std::string(const FrameFields&, std::vector<float>*)>& decode, int dialnorm) {
  decode(FrameFields{}, nullptr);
  decode(FrameFields{}, nullptr);
  decoder.Start();
  FrameFields f;
  f.dither = true;
  f.dialnorm = dialnorm;
  std::vector<float> out;
  EXPECT_EQ(decode(f, &out), "");
  return out;
}

TEST_F(Ac3Core, DitherIsRepeatableAndDialnormScales) {
  auto decode = [this](const FrameFields& f, std::vector<float>* out) { return Decode(f, out); };
  std::vector<float> full = DitheredFrame(m_decoder, decode, 31);
  std::vector<float> again = DitheredFrame(m_decoder, decode, 31);
  std::vector<float> unset = DitheredFrame(m_decoder, decode, 0);
  std::vector<float> half = DitheredFrame(m_decoder, decode, 25);
  double energy = 0;
  for (size_t i = 0; i < ac3::kAc3SamplesPerFrame; ++i) {
    energy += full[i] * full[i];
    ASSERT_EQ(full[i], again[i]) << i;
    ASSERT_EQ(full[i], unset[i]) << i;
    ASSERT_NEAR(half[i], 0.5f * full[i], 1e-7) << i;
  }
  EXPECT_GT(energy, 0.0);
}

// A caller's damage indication conceals the block and every later block of the frame: a
// positive one repeats, a negative one mutes, and the repeat limit turns repeats into muting.
TEST_F(Ac3Core, DamageIndicationRepeatsOrMutes) {
  struct Case {
    int damage;
    int16_t repeatLimit;
    int states[6];
  };
  const Case cases[] = {
      {0, 0, {0, 0, 0, 0, 0, 0}},
      {1, 0, {0, 0, 1, 1, 1, 1}},
      {-1, 0, {0, 0, 2, 2, 2, 2}},
      {1, 2, {0, 0, 1, 1, 2, 2}},
  };
  FrameFields fields;
  fields.dither = true;
  std::vector<uint16_t> words = Words(BuildFrame(fields));
  float left[256], right[256];
  float* slots[6] = {left, nullptr, right, nullptr, nullptr, nullptr};
  const int16_t strides[6] = {1, 1, 1, 1, 1, 1};
  for (const Case& c : cases) {
    ac3::ac3_dispatch(m_decoder.State(), ac3::kAc3Init, nullptr);
    ac3::Ac3ParamBlock p;
    p.frame = words.data();
    p.channelPointers = slots;
    p.strides = strides;
    p.outputConfig = ac3::Ac3OutputConfig(2, false, 0, 2);
    p.repeatLimit = c.repeatLimit;
    for (int block = 0; block < 6; ++block) {
      p.block = static_cast<int16_t>(block);
      int32_t code = ac3::kAc3DecodeBlock | (block == 2 ? c.damage : 0) * 65536;
      EXPECT_EQ(ac3::ac3_dispatch(m_decoder.State(), code, &p).Status(), c.states[block]) << "damage " << c.damage << " block " << block;
    }
  }
}

// A 1+1 stream's first programme goes left and its second right, each with its own dialogue
// level.
TEST_F(Ac3Core, DualMonoProgrammesGoLeftAndRight) {
  auto energy = [](const std::vector<float>& pcm, int channel) {
    double sum = 0;
    for (size_t i = static_cast<size_t>(channel); i < pcm.size(); i += 2) sum += pcm[i] * pcm[i];
    return sum;
  };
  struct Case {
    int ditherMask;
    int dialnorm2;
    bool leftSounds, rightSounds;
  };
  FrameFields silent;
  silent.acmod = 0;
  auto restart = [&] {
    Decode(silent), Decode(silent);  // empty both delay lines
    m_decoder.Start();
  };
  for (const Case& c : {Case{1, 31, true, false}, Case{2, 31, false, true}, Case{2, 25, false, true}}) {
    restart();
    FrameFields f;
    f.acmod = 0, f.dither = true, f.ditherMask = c.ditherMask, f.dialnorm2 = c.dialnorm2;
    std::vector<float> out;
    ASSERT_EQ(Decode(f, &out), "");
    EXPECT_EQ(energy(out, 0) > 0, c.leftSounds) << c.ditherMask;
    EXPECT_EQ(energy(out, 1) > 0, c.rightSounds) << c.ditherMask;
    if (c.dialnorm2 == 25) {
      // The same dither sequence at full level: four times the energy.
      restart();
      f.dialnorm2 = 31;
      std::vector<float> full;
      ASSERT_EQ(Decode(f, &full), "");
      EXPECT_NEAR(energy(out, 1), 0.25 * energy(full, 1), 1e-6 * energy(full, 1));
    }
  }
}

// A state holds everything the core remembers: a second decoder's frames do not reach the
// first one's dither, delay lines or reports.
TEST_F(Ac3Core, DecodersKeepTheirOwnState) {
  auto decode = [this](const FrameFields& f, std::vector<float>* out) { return Decode(f, out); };
  std::vector<float> alone = DitheredFrame(m_decoder, decode, 31);

  ac3::Ac3FrameDecoder other;
  other.Start();
  FrameFields loud;
  loud.dither = true, loud.addbsiBytes = 4;
  std::vector<uint16_t> words = Words(BuildFrame(loud));
  std::vector<float> pcm(ac3::kAc3SamplesPerFrame * 2);
  auto interleaved = [&](const FrameFields& f, std::vector<float>* out) {
    ac3::Ac3FrameHeader header = other.ParseHeader(words.data());
    other.DecodeBlocks(words.data(), header.channels, pcm.data());
    return Decode(f, out);
  };
  EXPECT_EQ(DitheredFrame(m_decoder, interleaved, 31), alone);
  EXPECT_STREQ(ac3::ac3_last_report(other.State()), "bsi_d: additional bsi being skipped");
  EXPECT_STRNE(ac3::ac3_last_report(m_decoder.State()), "bsi_d: additional bsi being skipped");
}

// A mono output of a 2/0 stream whose left channel runs short block pairs and whose right one
// runs long blocks mixes two kinds of transform into one output. The core is linear: the mono
// samples must be half the sum of the stereo decode's (its downmix to one output halves each
// channel to keep full scale), which never mixes the kinds. Dither fills every coefficient.
TEST_F(Ac3Core, MonoMixOfShortAndLongBlocksIsTheSumOfTheChannels) {
  for (int mask : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << "short block mask " << mask);
    FrameFields f;
    f.acmod = 2, f.frmsizecod = 16, f.dither = true, f.blockSwitchMask = mask;
    const std::vector<uint16_t> words = Words(BuildFrame(f));
    auto decode = [&words](int channels) {
      ac3::Ac3FrameDecoder decoder;
      decoder.Start();
      EXPECT_EQ(decoder.ParseHeader(words.data()).status, 0);
      std::vector<float> pcm(ac3::kAc3SamplesPerFrame * 2);
      decoder.DecodeBlocks(words.data(), channels, pcm.data());
      return pcm;
    };
    const std::vector<float> stereo = decode(2);
    const std::vector<float> mono = decode(1);
    double loudest = 0;
    for (size_t n = 0; n < ac3::kAc3SamplesPerFrame; ++n) {
      const double expected = 0.5 * (static_cast<double>(stereo[2 * n]) + stereo[2 * n + 1]);
      loudest = std::max(loudest, std::fabs(expected));
      ASSERT_NEAR(mono[n], expected, 1e-6 * (1 + std::fabs(expected))) << "sample " << n;
    }
    EXPECT_GT(loudest, 1e-4);  // the dither reached the output
  }
}

}  // namespace
