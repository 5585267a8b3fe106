/*
 * Picks the vector width at run time: the processor is probed once, and a wanted width is rounded
 * down to a width the processor supports.
 */
#include "engine/mp3/mp3_vector_width.h"

namespace engine::mp3 {

unsigned WidestVectorFloats() {
#if defined(__x86_64__) || defined(__i386__)
  // The compiler's probe checks that the operating system saves the wider registers too.
  static const unsigned widest = __builtin_cpu_supports("avx512f") ? kWidestVectorFloats
                                 : __builtin_cpu_supports("avx")   ? kWideVectorFloats
                                                                   : kNarrowVectorFloats;
  return widest;
#else
  return kNarrowVectorFloats;
#endif
}

unsigned SupportedVectorFloats(unsigned wanted) {
  const unsigned widest = WidestVectorFloats();
  // Wanted 12 on AVX-512 gives 8, wanted 16 with only AVX gives 8, and anything below 8 gives 4.
  if (wanted >= kWidestVectorFloats && widest >= kWidestVectorFloats) return kWidestVectorFloats;
  if (wanted >= kWideVectorFloats && widest >= kWideVectorFloats) return kWideVectorFloats;
  return kNarrowVectorFloats;
}

}  // namespace engine::mp3
