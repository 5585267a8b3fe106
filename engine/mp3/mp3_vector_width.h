#pragma once
// The vector widths the synthesis and the hybrid filter bank can run on: 4 floats (SSE2, or plain
// scalars where there is no vector unit), 8 (AVX) or 16 (AVX-512). Each lane does the same
// operations in the same order at every width, so every width gives the same samples; the
// library is built with floating-point contraction off, so that no width fuses a product into a
// sum where another does not.
namespace engine::mp3 {

constexpr unsigned kNarrowVectorFloats = 4;
constexpr unsigned kWideVectorFloats = 8;
constexpr unsigned kWidestVectorFloats = 16;

// The widest width this processor (and its operating system) supports.
unsigned WidestVectorFloats();
// The widest supported width that is at most wanted (never less than 4).
unsigned SupportedVectorFloats(unsigned wanted);

}  // namespace engine::mp3
