// Frame synchronisation and frame decoding of arbitrary bytes, fed in one piece and, for the
// second half of the input, in pieces whose sizes the first byte chooses.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/mp3/mp3_decoder.h"

namespace {

using namespace engine::mp3;

class PiecewiseInput : public CMp3InputStream {
 public:
  PiecewiseInput(const uint8_t* data, size_t size, size_t piece) : m_data(data), m_size(size), m_piece(piece) {}
  void Read(uint8_t* buffer, size_t n, size_t* got) override {
    size_t take = n < m_piece ? n : m_piece;
    if (take > m_size - m_pos) take = m_size - m_pos;
    if (take) std::memcpy(buffer, m_data + m_pos, take);
    m_pos += take;
    *got = take;
  }
  bool IsEndOfStream() override { return m_pos >= m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_piece;
  size_t m_pos = 0;
};

void DecodeEverything(CMp3InputStream& input) {
  CMp3Decoder decoder;
  decoder.SetInputStream(&input);
  std::vector<int16_t> out(CMp3Decoder::kMaxFrameBytes / 2);
  // Every call either consumes input or ends the stream; the bound only guards the target.
  for (int calls = 0; calls < 200000; ++calls) {
    size_t bytes = 0;
    Mp3Ssc status = decoder.DecodeFrame(out.data(), out.size() * 2, &bytes);
    if (status == kSscSyncEof) break;
    if (bytes > out.size() * 2) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMp3MemoryInputStream whole(data, size);
  DecodeEverything(whole);
  if (size > 1) {
    PiecewiseInput pieces(data + 1, size - 1, 1 + data[0] % 64);
    DecodeEverything(pieces);
  }
  return 0;
}
