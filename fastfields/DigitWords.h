// Decimal digits read a word at a time: the pieces that the inline fast paths in Numbers.h and
// the conversions in Numbers.cpp share.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

namespace FastFields {

// Eight bytes as a word, the first in the low byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are read a word at a time");
inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t word;
  __builtin_memcpy(&word, p, 8);
  return word;
}

// The value of eight decimal digits, the first (most significant) in the low byte: pairs, then
// fours, then all eight, each step one multiplication for every lane at once.
inline uint64_t ParseEightDigits(uint64_t word) {
  word &= 0x0F0F0F0F0F0F0F0F;
  word = (word * (1 + (10 << 8)) >> 8) & 0x00FF00FF00FF00FF;
  word = (word * (1 + (100 << 16)) >> 16) & 0x0000FFFF0000FFFF;
  return word * (1 + (uint64_t(10000) << 32)) >> 32;
}

constexpr uint64_t kAsciiZeros = 0x0101010101010101 * '0';

// ASCII zeros in the 8 - k low bytes of a word, for k = 0..8: what stands ahead of k digits
// right-aligned in it.
constexpr uint64_t kZerosAhead[9] = {kAsciiZeros,       kAsciiZeros >> 8,  kAsciiZeros >> 16,
                                     kAsciiZeros >> 24, kAsciiZeros >> 32, kAsciiZeros >> 40,
                                     kAsciiZeros >> 48, kAsciiZeros >> 56, 0};

// Whether every byte of `word` is a decimal digit: its high half 3, and still 3 with 6 added.
inline bool AllDigits(uint64_t word) {
  constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
  return ((word & kHighHalves) == kThrees) &
         (((word + 0x0606060606060606) & kHighHalves) == kThrees);
}

// Reads the decimal digits from p on into `whole` (whole × 10 + digit a step) and returns where
// they end: at `end` or at the first byte that is no digit.
inline const uint8_t* ReadDigits(const uint8_t* p, const uint8_t* end, uint64_t& whole) {
  for (uint8_t digit; p != end && (digit = *p - '0') <= 9; ++p) whole = whole * 10 + digit;
  return p;
}

// 10^k for k = 0..16: the scale of a run of k digits, and the divisors that cut a value's digits.
constexpr uint64_t kPowersOfTen[17] = {1,
                                       10,
                                       100,
                                       1000,
                                       10000,
                                       100000,
                                       1000000,
                                       10000000,
                                       100000000,
                                       1000000000,
                                       10000000000,
                                       100000000000,
                                       1000000000000,
                                       10000000000000,
                                       100000000000000,
                                       1000000000000000,
                                       10000000000000000};

// The `count` (0..8) bytes from p, moved to the top of a word with zeros below them: digits
// right-aligned for ParseEightDigits. The shift by 64 - 8 × count is done in two halves, so that a
// count of 0 shifts everything out.
inline uint64_t RightAligned(const uint8_t* p, int32_t count) {
  const int32_t cut = 64 - 8 * count;
  return LoadWord(p) << (cut >> 1) << (cut - (cut >> 1));
}

// ceil(2^63 / 10^k) for k = 0..7: floor(2x × it / 2^64) is floor(x / 10^k) for every x below
// 10^8 (its excess over 2^63 / 10^k, below 1, adds less than 2 × 10^8 / 2^64 to the quotient,
// far below the 1 / 10^k that the quotient's fraction lies below a whole).
struct LeadFactors {
  uint64_t values[8];
};
constexpr LeadFactors BuildLeadFactors() {
  LeadFactors table{};
  for (int32_t k = 0; k < 8; ++k) {
    const uint64_t power = kPowersOfTen[k];
    table.values[k] = (uint64_t(1) << 63) / power + ((uint64_t(1) << 63) % power != 0);
  }
  return table;
}
inline constexpr LeadFactors kLeadFactors = BuildLeadFactors();

// The value of the `count` (0..16) decimal digits from p, which end at `end`: up to eight (the
// usual case) as one word, more as the first count - 8 and the last eight. Reads 16 bytes from p.
// Neither word waits for the count: the last eight are the word that ends at `end`, the first
// ones the first word's value cut by one product, so that only that product's factor and the
// last word's address wait for where the digits end.
inline uint64_t RunValue(const uint8_t* p, const uint8_t* end, int32_t count) {
  if (count <= 8) return ParseEightDigits(RightAligned(p, count));
  const uint64_t first = ParseEightDigits(LoadWord(p));
  const uint64_t lead = static_cast<uint64_t>(
      static_cast<unsigned __int128>(first * 2) * kLeadFactors.values[16 - count] >> 64);
  return lead * 100000000 + ParseEightDigits(LoadWord(end - 8));
}

// A word's bytes sorted by their top bits: `digits` has the top bit of every byte that is a
// decimal digit, `letters` of every one that is a hexadecimal letter, A-F or a-f. For a byte
// below 0x80, x + (0x80 - bound) has its top bit set exactly when x >= bound, and carries into no
// other byte; a byte of 0x80 or more is no digit anyway (the caller tests the word's top bits).
struct HexLanes {
  uint64_t digits;
  uint64_t letters;
};
inline HexLanes HexLanesOf(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const auto atLeast = [](uint64_t bytes, uint8_t bound) { return bytes + kOnes * (0x80 - bound); };
  const uint64_t lower = word | kOnes * 0x20;
  return {atLeast(word, '0') & ~atLeast(word, '9' + 1),
          atLeast(lower, 'a') & ~atLeast(lower, 'f' + 1)};
}

// Each byte of a word of hexadecimal digits as its value: a digit's low half, a letter's (bit 6
// set, which no decimal digit has) less 9.
inline uint64_t HexByteValues(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  return (word & kOnes * 0x0F) + ((word >> 6) & kOnes) * 9;
}

// Bit k is set where chars[k] is not a decimal digit, for k below 16: 16 bytes compared at once
// with SSE2, which every x86-64 processor has. Reads all 16 bytes.
inline uint32_t NonDigitMask(const uint8_t* chars) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  // A digit's byte less "0" is 0..9 unsigned, any other byte's is more.
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  return ~static_cast<uint32_t>(_mm_movemask_epi8(digits)) & 0xFFFF;
}

}  // namespace FastFields
