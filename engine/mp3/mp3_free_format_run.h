#pragma once
// Tells a stream of free-format frames from stray bit patterns that only look like a free-format
// header. The frame synchroniser hands it every free-format header it passes; a stream is taken
// for free format once three such headers, alike but for padding and mode extension, follow
// each other at byte-aligned distances of one frame length (plus the padding byte), as the
// frames of a free-format stream do. Headers scattered through other data (PCM samples of a WAV
// file, say) are not.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::mp3 {

class CMp3FreeFormatRun {
 public:
  void Reset() { *this = CMp3FreeFormatRun(); }
  // A free-format header word at bitPosition bits from the start of the stream; positions rise.
  void Note(uint64_t bitPosition, uint32_t word);
  bool Found() const { return m_found; }

 private:
  struct Candidate {
    uint64_t byte = 0;
    uint32_t fields = 0;   // the header but for padding and mode extension
    uint32_t padding = 0;  // 1 when the frame has the padding byte
    bool used = false;
  };
  // The latest headers passed over; the frames in front of a header are looked for among them.
  static constexpr size_t kCandidates = 8;

  // The length (less padding) of a frame from `from` to `to`, or 0 when `to` cannot follow it.
  static uint64_t FrameLength(const Candidate& from, const Candidate& to);

  std::array<Candidate, kCandidates> m_candidates{};
  size_t m_next = 0;
  bool m_found = false;
};

}  // namespace engine::mp3
