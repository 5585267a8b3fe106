/*
 * Pulls the stream from pin 0 and converts it through the engine. Before any format is known, the
 * first pull sends a small probe buffer upstream so the decoder reports the format, and the probe
 * then becomes the first input. Each later pull takes the rest of a partly converted input, or
 * else a new input joined with the carried partial frame. It converts only as much as keeps the
 * output within kMaxOutputBytes and keeps the remainder in m_rest. After the last input, m_ended
 * makes further pulls feed empty end buffers until the rate converter's tail is out.
 */
#include "engine/convert/converter_filter.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <new>

namespace engine {

namespace {

constexpr uint32_t kProbeBytes = 8;

}  // namespace

CConverterFilter::~CConverterFilter() {
  CMediaBuffer::Release(m_rest);
  CMediaBuffer::Release(m_probe);
}

QVfiltErr CConverterFilter::SetOutputFormat(const CConversionParams& block) {
  m_params = block;
  m_ended = 0;
  // Clears the end state so that a new format starts a fresh stream. The engine is created once
  // and reused; a Configure error leaves it invalid, and the next pull then returns
  // QVFILT_BAD_FORMAT.
  m_configured = 1;
  if (!m_engine) {
    m_engine.reset(new (std::nothrow) CConverterEngine);
    if (!m_engine) return QVFILT_NO_MEMORY;
  }
  return m_engine->Configure(m_params);
}

QVfiltErr CConverterFilter::Start() {
  m_ended = 0;
  m_carry.clear();
  CMediaBuffer::Release(m_rest);
  m_rest = nullptr;
  m_restOffset = 0;
  if (m_engine) m_engine->Reset();
  return QVFILT_OK;
}

QVfiltErr CConverterFilter::JoinCarry(CMediaBuffer** input) {
  const CAudioFormat& in = m_params.m_inputFormat;
  const uint32_t frame = BytesPerSampleOfType(in.m_sampleType) * in.m_channels;
  CMediaBuffer* buffer = *input;
  // Nothing to do for one-byte frames, or when no carry waits and the input is already whole
  // frames. Example: 16-bit stereo has 4-byte frames; with no carry, 4098 bytes pass on 4096 and
  // carry 2.
  if (frame <= 1 || (m_carry.empty() && buffer->GetLength() % frame == 0)) return QVFILT_OK;
  QVfiltErr error = QVFILT_OK;
  CMediaBuffer* joined = CMediaBuffer::New(static_cast<uint32_t>(m_carry.size()) + buffer->GetLength(), nullptr, &error);
  if (joined == nullptr) return error;
  joined->CopyAttributes(buffer);
  if (!m_carry.empty()) std::memcpy(joined->GetData(), m_carry.data(), m_carry.size());
  if (buffer->GetLength() != 0) std::memcpy(joined->GetData() + m_carry.size(), buffer->GetData(), buffer->GetLength());
  const uint32_t total = joined->GetCapacity();
  const uint32_t whole = total - total % frame;
  m_carry.assign(joined->GetData() + whole, joined->GetData() + total);
  joined->SetLength(whole);
  CMediaBuffer::Release(buffer);
  *input = joined;
  return QVFILT_OK;
}

QVfiltErr CConverterFilter::Pull(uint32_t /*pin*/, CMediaBuffer** buffer) {
  // The caller must offer no buffer; this filter supplies it.
  if (*buffer != nullptr) return QVFILT_WRONG_STATE;
  return CatchFilterErrors([&]() -> QVfiltErr {
    const QVfiltErr error = PullConverted(buffer);
    // After any error, the probe and any partly converted input are dropped, so that a later pull
    // does not hand them out again.
    if (error != QVFILT_OK) {
      CMediaBuffer::Release(m_probe);
      m_probe = nullptr;
      CMediaBuffer::Release(m_rest);
      m_rest = nullptr;
    }
    return error;
  });
}

QVfiltErr CConverterFilter::PullConverted(CMediaBuffer** buffer) {
  QVfiltErr error = QVFILT_OK;
  if (!m_configured) {
    // The first pull makes the decoder decode its first frame, which reports the stream's format.
    m_probe = CMediaBuffer::New(kProbeBytes, nullptr, &error);
    if (m_probe == nullptr) return error;
    CMediaBuffer* probe = m_probe;
    // The probe is filled by the pull. The format listener may call SetOutputFormat during it,
    // which sets m_configured.
    error = PullFromPin(0, &probe);
    if (probe != m_probe) {
      CMediaBuffer::Release(probe);
      return error != QVFILT_OK ? error : QVFILT_WRONG_STATE;
    }
    if (error != QVFILT_OK) return error;
    // Still unconfigured is accepted only when the stream ended before any format was reported; an
    // empty end buffer is then returned.
    if (!m_configured) {
      if (!m_probe->IsEndOfStream()) return QVFILT_WRONG_STATE;
      m_probe->SetLength(0);
      *buffer = m_probe;
      m_probe = nullptr;
      return QVFILT_OK;
    }
  }
  if (!m_engine) return QVFILT_WRONG_STATE;
  if (!m_engine->IsValid()) return QVFILT_BAD_FORMAT;

  if (m_engine->IsBypass()) {
    if (m_probe != nullptr) {
      *buffer = m_probe;
      m_probe = nullptr;
      return QVFILT_OK;
    }
    return PullFromPin(0, buffer);
  }

  CMediaBuffer* input = nullptr;
  uint32_t offset = 0;
  error = NextInput(&input, &offset);
  if (error != QVFILT_OK) return error;

  const uint32_t available = input->GetLength() - offset;
  const uint32_t piece = PieceLength(available, input->IsEndOfStream());
  const bool lastPiece = piece == available;
  // Only the last piece of the end-of-stream input flushes; earlier pieces leave the end for a
  // later pull.
  const bool flush = input->IsEndOfStream() && lastPiece;
  const uint32_t capacity = m_engine->OutputBytesFor(piece, flush);
  CMediaBuffer* out = CMediaBuffer::New(capacity, nullptr, &error);
  if (out == nullptr) {
    CMediaBuffer::Release(input);
    return error;
  }
  uint32_t length = 0;
  error = m_engine->Convert(input->GetData() + offset, piece, out->GetData(), capacity, &length, flush);
  if (error == QVFILT_OK) error = out->SetLength(length);
  if (error != QVFILT_OK) {
    CMediaBuffer::Release(out);
    CMediaBuffer::Release(input);
    return error;
  }
  out->CopyAttributes(input);
  if (flush) {
    m_ended = 1;
    // The end flag goes out only once no tail remains; otherwise m_ended makes the next pulls
    // flush with empty inputs.
    out->SetEndOfStream(m_engine->OutputBytesFor(0, true) == 0);
  } else {
    out->SetEndOfStream(false);
  }
  if (lastPiece) {
    CMediaBuffer::Release(input);
  } else {
    m_rest = input;
    m_restOffset = offset + piece;
  }
  *buffer = out;
  return QVFILT_OK;
}

QVfiltErr CConverterFilter::NextInput(CMediaBuffer** next, uint32_t* offset) {
  QVfiltErr error = QVFILT_OK;
  CMediaBuffer* input = nullptr;
  *offset = 0;
  if (m_rest != nullptr) {
    *next = m_rest;
    *offset = m_restOffset;
    m_rest = nullptr;
    m_restOffset = 0;
    return QVFILT_OK;
  }
  // After the end, an empty end-of-stream buffer drives the rate converter's flush.
  if (m_ended) {
    input = CMediaBuffer::New(0, nullptr, &error);
    if (input == nullptr) return error;
    input->SetEndOfStream(true);
  } else if (m_probe != nullptr && m_probe->IsEndOfStream()) {
    // The stream ended inside the probe, so the probe is the last input.
    input = m_probe;
    m_probe = nullptr;
  } else {
    error = PullFromPin(0, &input);
    if (error != QVFILT_OK || input == nullptr) {
      CMediaBuffer::Release(input);
      return error != QVFILT_OK ? error : QVFILT_WRONG_STATE;
    }
    if (m_probe != nullptr) {
      // The bytes already in the probe go in front of the new input.
      error = m_probe->Append(input, input->GetLength());
      if (error != QVFILT_OK) {
        CMediaBuffer::Release(input);
        return error;
      }
      m_probe->SetEndOfStream(input->IsEndOfStream());
      CMediaBuffer::Release(input);
      input = m_probe;
      m_probe = nullptr;
    }
  }
  error = JoinCarry(&input);
  // The input is made writable because the engine may convert in place over it.
  CMediaBuffer* writable = error == QVFILT_OK ? input->MakeWritable(&error) : nullptr;
  if (writable == nullptr) {
    CMediaBuffer::Release(input);
    return error;
  }
  *next = writable;
  return QVFILT_OK;
}

uint32_t CConverterFilter::PieceLength(uint32_t available, bool flush) const {
  if (m_engine->OutputBytesFor(available, flush) <= kMaxOutputBytes) return available;
  const CAudioFormat& in = m_params.m_inputFormat;
  // Pieces of whole frames that also keep the next piece on a 4-byte boundary: the engine
  // copies input that is not aligned for its sample type into the scratch it grows into.
  const uint32_t frame = std::max<uint32_t>(1, BytesPerSampleOfType(in.m_sampleType) * in.m_channels);
  // Example: 8-bit samples with 3 channels give frame 3 and unit lcm(3, 4) = 12 bytes; 16-bit
  // stereo gives frame 4 and unit 4.
  const uint32_t unit = std::lcm(frame, 4u);
  // The most units whose output fits, found by halving; at least one unit.
  uint32_t low = 1, high = available / unit;
  // With at most one unit of input there is nothing to split, so the whole input is converted.
  if (high <= 1) return available;
  while (low < high) {
    // Rounds the middle up, so that setting low = middle always shrinks the range and the search
    // ends.
    const uint32_t middle = low + (high - low + 1) / 2;
    if (m_engine->OutputBytesFor(middle * unit, false) <= kMaxOutputBytes) low = middle;
    else high = middle - 1;
  }
  return low * unit;
}

}  // namespace engine
