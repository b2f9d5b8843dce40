// The host's form of the search for the end of a run of digits: 16 bytes compared at once with
// SSE2, which every x86-64 processor has.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

namespace Numbers {

// Bit k is set where chars[k] is not a decimal digit, for k below 16. Reads all 16 bytes.
inline uint32_t NonDigitMask(const uint8_t* chars) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  // A digit's byte less "0" is 0..9 unsigned, any other byte's is more.
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  return ~static_cast<uint32_t>(_mm_movemask_epi8(digits)) & 0xFFFF;
}

}  // namespace Numbers
