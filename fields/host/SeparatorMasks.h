// The host's form of the field scanner's search for blanks and commas: a window of 32 bytes
// compared at once with SSE2, which every x86-64 processor has.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

namespace GraphInput {

constexpr int16_t kSeparatorWindow = 32;

// Bit k of `blanks` (of `commas`) is set where chars[k] is a blank (a comma), for k below 32.
// Reads all 32 bytes.
inline void SeparatorMasks(const uint8_t* chars, uint32_t& blanks, uint32_t& commas) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 16));
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i comma = _mm_set1_epi8(0x2C);
  const auto bits = [](__m128i equal) { return static_cast<uint32_t>(_mm_movemask_epi8(equal)); };
  blanks = bits(_mm_cmpeq_epi8(low, blank)) | bits(_mm_cmpeq_epi8(high, blank)) << 16;
  commas = bits(_mm_cmpeq_epi8(low, comma)) | bits(_mm_cmpeq_epi8(high, comma)) << 16;
}

}  // namespace GraphInput
