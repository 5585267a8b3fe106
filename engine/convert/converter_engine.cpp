/*
 * Converts PCM between the sample types, channel counts and rates of a CConversionParams block.
 * Configure checks the formats and picks one of three paths: a plain copy when type, channels and
 * rate all match with no filtering; a same-rate path that only converts type and channels; or a
 * path backed by a float or 16-bit fixed-point rate converter. Convert runs an input stage to the
 * processing type, then the rate converter, then an output stage to the output type. Intermediate
 * data goes through two scratch vectors that only grow. The byte estimates follow the same paths.
 */
#include "engine/convert/converter_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/convert/sample_kernels.h"

namespace engine {

namespace {

bool IsInputType(int32_t t) { return t == SAMPLE_U8 || t == SAMPLE_S8 || t == SAMPLE_S16 || t == SAMPLE_FLOAT; }
bool IsOutputType(int32_t t) { return t == SAMPLE_S16 || t == SAMPLE_FLOAT; }

// Clamps a 64-bit byte estimate, so an oversized result reports UINT32_MAX instead of wrapping.
uint32_t Saturate(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

// Checks only the low two bits, so any pointer on a 4-byte boundary passes.
bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

KernelFlags FlagsFor(int32_t source, bool toFloat, bool fromFloat) {
  KernelFlags f;
  f.toFloat = toFloat;
  f.fromFloat = fromFloat;
  f.eightBit = source == SAMPLE_U8 || source == SAMPLE_S8;
  f.isUnsigned = source == SAMPLE_U8;
  return f;
}

}  // namespace

QVfiltErr CConverterEngine::Configure(const CConversionParams& block) {
  const QVfiltErr result = Build(block);
  // m_valid gates every conversion and estimate. A failed Build leaves it false, even though
  // m_params already holds the new block.
  m_valid = result == QVFILT_OK;
  return result;
}

QVfiltErr CConverterEngine::Build(const CConversionParams& block) {
  // Each call starts clean: both converters are dropped and bypass is assumed until a difference
  // shows up, so an early error return leaves no converter behind.
  m_params = block;
  m_fixed.reset();
  m_float.reset();
  m_bypass = 1;
  m_sameRate = 0;
  const CAudioFormat& in = m_params.m_inputFormat;
  const CAudioFormat& out = m_params.m_outputFormat;
  if (!IsInputType(in.m_sampleType) || !IsOutputType(out.m_sampleType)) return QVFILT_BAD_FORMAT;
  if (in.m_sampleType != out.m_sampleType) m_bypass = 0;
  const uint32_t ic = in.m_channels, oc = out.m_channels;
  if (ic < 1 || oc < 1 || ic > kMaxChannels || oc > kMaxChannels) return QVFILT_BAD_FORMAT;
  if (ic != oc) {
    if (ic % oc != 0 && oc % ic != 0) return QVFILT_BAD_FORMAT;
    m_bypass = 0;
  }
  if (in.m_sampleRate == 0 || out.m_sampleRate == 0) return QVFILT_BAD_FORMAT;
  const uint32_t lower = std::min(in.m_sampleRate, out.m_sampleRate);
  // A low-pass cutoff at or above half the lower rate is turned off. For example, rates 44100 and
  // 22050 with a cutoff of 12000: 22050 > 24000 fails, so low-pass is off. The negated test also
  // turns it off for a NaN cutoff.
  if (!(static_cast<double>(lower) > 2.0 * m_params.m_lowPassCutoff)) m_params.m_lowPass = 0;
  // With equal rates and no filter, no rate converter is built; m_bypass stays 1 only if type and
  // channels match as well.
  if (!m_params.m_lowPass && !m_params.m_highPass && in.m_sampleRate == out.m_sampleRate) {
    m_sameRate = 1;
    return QVFILT_OK;
  }
  m_bypass = 0;
  // The rate converter runs on the smaller channel count: channels are reduced before it or
  // duplicated after it.
  const uint32_t c = std::min(ic, oc);
  const bool anyFloat = in.m_sampleType == SAMPLE_FLOAT || out.m_sampleType == SAMPLE_FLOAT;
  const bool bothFloat = in.m_sampleType == SAMPLE_FLOAT && out.m_sampleType == SAMPLE_FLOAT;
  const bool lp = m_params.m_lowPass != 0, hp = m_params.m_highPass != 0;
  int failed;
  // Float processing is used when both sides are float, or when one side is and m_floatProcessing
  // is set; otherwise the path is 16-bit fixed point.
  if (bothFloat || (anyFloat && m_params.m_floatProcessing)) {
    m_float.reset(new (std::nothrow) CFloatRateConverter(in.m_sampleRate, out.m_sampleRate, c, lp,
                                                         m_params.m_lowPassCutoff, hp, m_params.m_highPassFrequency));
    failed = m_float == nullptr || m_float->Init(m_params.m_halfLength) != 0;
  } else {
    m_fixed.reset(new (std::nothrow) CFixedRateConverter(in.m_sampleRate, out.m_sampleRate, c, lp,
                                                         m_params.m_lowPassCutoff, hp, m_params.m_highPassFrequency));
    failed = m_fixed == nullptr || m_fixed->Init(m_params.m_halfLength) != 0;
  }
  // A failed allocation or a failed Init leaves neither converter, and both are reported as
  // QVFILT_NO_MEMORY.
  if (failed) {
    m_fixed.reset();
    m_float.reset();
    return QVFILT_NO_MEMORY;
  }
  return QVFILT_OK;
}

void CConverterEngine::Reset() {
  if (m_fixed) m_fixed->Reset();
  if (m_float) m_float->Reset();
}

uint32_t CConverterEngine::ProcessingType() const {
  // On the same-rate path the data goes straight to the output type; otherwise it stays in the
  // converter's own type.
  if (m_sameRate) return static_cast<uint32_t>(m_params.m_outputFormat.m_sampleType);
  return m_float ? SAMPLE_FLOAT : SAMPLE_S16;
}

uint32_t CConverterEngine::OutputFramesFor(uint32_t frames, bool flush) const {
  if (m_float) return m_float->OutputFramesFor(frames, flush);
  if (m_fixed) return m_fixed->OutputFramesFor(frames, flush);
  return 0;
}

uint32_t CConverterEngine::OutputBytesFor(uint32_t n, bool flush) const {
  if (!m_valid) return 0;
  const CAudioFormat& in = m_params.m_inputFormat;
  const CAudioFormat& out = m_params.m_outputFormat;
  const uint64_t inFrame = uint64_t{BytesPerSampleOfType(in.m_sampleType)} * in.m_channels;
  const uint64_t outFrame = uint64_t{BytesPerSampleOfType(out.m_sampleType)} * out.m_channels;
  if (inFrame == 0) return 0;
  // Without resampling, bytes scale by the frame sizes: an inFrame of 4 and an outFrame of 8 turn
  // 1000 bytes into 2000.
  if (m_bypass || m_sameRate) return Saturate(uint64_t{n} * outFrame / inFrame);
  // A partial input frame is dropped before the converter is asked for its frame count.
  return Saturate(uint64_t{OutputFramesFor(static_cast<uint32_t>(n / inFrame), flush)} * outFrame);
}

uint32_t CConverterEngine::InputBytesFor(uint32_t n, bool flush) {
  if (!m_valid) return 0;
  const CAudioFormat& in = m_params.m_inputFormat;
  const CAudioFormat& out = m_params.m_outputFormat;
  const uint64_t inFrame = uint64_t{BytesPerSampleOfType(in.m_sampleType)} * in.m_channels;
  const uint64_t outFrame = uint64_t{BytesPerSampleOfType(out.m_sampleType)} * out.m_channels;
  if (outFrame == 0) return 0;
  if (m_bypass || m_sameRate) return Saturate(uint64_t{n} * inFrame / outFrame);
  const uint32_t frames = static_cast<uint32_t>(n / outFrame);
  uint32_t input = 0;
  if (m_float) input = m_float->InputFramesFor(frames, flush, false);
  if (m_fixed) input = m_fixed->InputFramesFor(frames, flush, false);
  return Saturate(uint64_t{input} * inFrame);
}

uint8_t* CConverterEngine::Scratch(std::vector<float>& scratch, uint32_t size) {
  // Rounds up to whole floats: 10 bytes need 3.
  const size_t words = std::max<size_t>(1, (size_t{size} + 3) / 4);  // never a null pointer
  if (scratch.size() < words) {
    // The vector only grows and is reused across calls; an allocation failure becomes nullptr
    // instead of an exception.
    try {
      scratch.resize(words);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return reinterpret_cast<uint8_t*>(scratch.data());
}

QVfiltErr CConverterEngine::Resample(const uint8_t* data, uint32_t samples, uint8_t* destination,
                                     uint32_t roomSamples, uint32_t* produced, bool flush) {
  uint32_t consumed = 0;
  uint32_t more = 0;
  if (m_float) {
    auto* out = reinterpret_cast<float*>(destination);
    m_float->Process(reinterpret_cast<const float*>(data), samples, &consumed, out, roomSamples, produced);
    // The converter's tail is flushed only when all input was consumed, into the room left after
    // what Process wrote.
    if (consumed == samples && flush) m_float->Flush(out + *produced, roomSamples - *produced, &more);
  } else {
    auto* out = reinterpret_cast<int16_t*>(destination);
    m_fixed->Process(reinterpret_cast<const int16_t*>(data), samples, &consumed, out, roomSamples, produced);
    if (consumed == samples && flush) m_fixed->Flush(out + *produced, roomSamples - *produced, &more);
  }
  // Any input left unconsumed fails the call, and the flushed count is not added.
  if (consumed != samples) return QVFILT_NO_MEMORY;
  *produced += more;
  return QVFILT_OK;
}

QVfiltErr CConverterEngine::Convert(uint8_t* input, uint32_t inputLength, uint8_t* output, uint32_t outputCapacity,
                                    uint32_t* outputLength, bool flush) {
  *outputLength = 0;
  if (!m_valid) return QVFILT_BAD_FORMAT;
  const CAudioFormat& in = m_params.m_inputFormat;
  const CAudioFormat& out = m_params.m_outputFormat;
  const uint32_t inBytes = BytesPerSampleOfType(in.m_sampleType);
  if (inBytes == 0) return QVFILT_BAD_FORMAT;
  // Only whole frames are converted; the caller keeps a partial frame for the next call.
  inputLength -= inputLength % (inBytes * in.m_channels);
  if (m_bypass) {
    if (inputLength > outputCapacity) return QVFILT_NO_MEMORY;
    if (inputLength != 0) std::memmove(output, input, inputLength);
    *outputLength = inputLength;
    return QVFILT_OK;
  }
  const uint32_t ic = in.m_channels, oc = out.m_channels;
  const int32_t inType = in.m_sampleType, outType = out.m_sampleType;
  int32_t p = static_cast<int32_t>(ProcessingType());
  // The kernels read typed samples: data that does not start on a sample boundary moves first.
  if (!Aligned(input) && inputLength != 0) {
    // The misaligned input is copied into m_scratch1, which then stands in for it.
    uint8_t* aligned = Scratch(m_scratch1, inputLength);
    if (aligned == nullptr) return QVFILT_NO_MEMORY;
    std::memcpy(aligned, input, inputLength);
    input = aligned;
  }

  // Input stage.
  const uint8_t* stage = input;
  uint32_t stageLength = inputLength;
  // The input stage is skipped when the data already has the processing type and no channels must
  // be removed before resampling. It is also skipped on the same-rate path when channels are only
  // added, which leaves all type work to the output stage.
  const bool skipInput = (m_sameRate && oc > ic) || (!m_sameRate && ic <= oc && inType == p);
  if (skipInput) {
    p = inType;
  } else {
    const bool down = ic > oc;
    const uint32_t r = ic / oc;
    // Bytes after the type change and downmix. For example, 1200 bytes at 2 bytes per sample,
    // going to 4-byte processing samples with r of 3, give 1200 * 4 / (2 * 3) = 800.
    const uint64_t size = uint64_t{inputLength} * BytesPerSampleOfType(p) / (uint64_t{inBytes} * (down ? r : 1));
    uint8_t* dest;
    // On the same-rate path the result goes straight into output. Otherwise it overwrites the
    // input in place when no larger, or goes to scratch.
    if (m_sameRate) {
      if (size > outputCapacity) return QVFILT_NO_MEMORY;
      dest = output;
    } else if (size <= inputLength) {
      dest = input;
    } else {
      dest = Scratch(m_scratch1, static_cast<uint32_t>(size));
      if (dest == nullptr) return QVFILT_NO_MEMORY;
    }
    const KernelFlags flags = FlagsFor(inType, p == SAMPLE_FLOAT, inType == SAMPLE_FLOAT || (p == SAMPLE_FLOAT && down));
    if (down) {
      // Downmixing is done only from stereo input, or at a ratio of 2 with m_twoToOneShortcut set;
      // any other layout fails with QVFILT_WRONG_STATE.
      if (!(ic == 2 || (r == 2 && m_params.m_twoToOneShortcut))) return QVFILT_WRONG_STATE;
      DownmixSamples(inType, input, dest, static_cast<uint32_t>(size / BytesPerSampleOfType(p)), flags);
    } else {
      ConvertSamples(inType, input, dest, inputLength / inBytes, flags);
    }
    stage = dest;
    stageLength = static_cast<uint32_t>(size);
    if (m_sameRate) {
      *outputLength = stageLength;
      if (oc <= ic) return QVFILT_OK;
    }
  }

  // Rate conversion.
  const uint32_t pBytes = BytesPerSampleOfType(p);
  if (!m_sameRate) {
    const uint32_t c = std::min(ic, oc);
    // Room is measured in processing-type bytes for the converter's channel count. It is the
    // capacity divided by the upmix factor, halved when S16 widens to float and doubled when float
    // narrows to S16.
    uint64_t room = outputCapacity / (oc / c);
    if (outType == SAMPLE_FLOAT && p == SAMPLE_S16) room /= 2;
    if (outType == SAMPLE_S16 && p == SAMPLE_FLOAT) room *= 2;
    if (room > UINT32_MAX) return QVFILT_NO_MEMORY;
    // The converter writes straight into output only when no later stage changes type or channels;
    // otherwise it writes into m_scratch2.
    const bool direct = p == outType && oc == c && room == outputCapacity;
    uint8_t* dest = direct ? output : Scratch(m_scratch2, static_cast<uint32_t>(room));
    if (!direct && dest == nullptr) return QVFILT_NO_MEMORY;
    uint32_t produced = 0;
    // The counts passed here are samples, not frames: bytes divided by the processing-sample size.
    const QVfiltErr error = Resample(stage, stageLength / pBytes, dest, static_cast<uint32_t>(room / pBytes),
                                     &produced, flush);
    if (error != QVFILT_OK) return error;
    if (direct) {
      *outputLength = produced * pBytes;
      return QVFILT_OK;
    }
    stage = dest;
    stageLength = produced * pBytes;
  }

  // Output stage: from P to the output type, duplicating channels when the output has more.
  const uint32_t dataChannels = std::min(ic, oc);
  const bool up = oc > dataChannels;
  const uint32_t u = oc / dataChannels;
  const uint32_t samples = stageLength / pBytes;
  // For example, 100 samples with u of 2 and 4-byte output samples need 800 bytes.
  const uint64_t length = uint64_t{samples} * (up ? u : 1) * BytesPerSampleOfType(outType);
  if (length > outputCapacity) {
    *outputLength = 0;
    return QVFILT_NO_MEMORY;
  }
  const KernelFlags flags = FlagsFor(p, outType == SAMPLE_FLOAT, p == SAMPLE_FLOAT && outType != SAMPLE_FLOAT);
  // UpmixSamples covers stereo output, or a factor of 2 with the shortcut set. Any other factor
  // converts the type and then repeats frames, which is allowed only with the shortcut off.
  if (up && (oc == 2 || (u == 2 && m_params.m_twoToOneShortcut))) {
    UpmixSamples(p, stage, output, samples, flags);
  } else if (up) {
    if (m_params.m_twoToOneShortcut) return QVFILT_WRONG_STATE;
    // Type first, then each frame repeated in place.
    ConvertSamples(p, stage, output, samples, flags);
    RepeatFrames(BytesPerSampleOfType(outType), output, output, samples / dataChannels, dataChannels, u);
  } else {
    ConvertSamples(p, stage, output, samples, flags);
  }
  *outputLength = static_cast<uint32_t>(length);
  return QVFILT_OK;
}

}  // namespace engine
