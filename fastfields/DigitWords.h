// Decimal digits read a word at a time: the pieces that the inline fast paths in Numbers.h and
// the conversions in Numbers.cpp share.
#pragma once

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

}  // namespace FastFields
