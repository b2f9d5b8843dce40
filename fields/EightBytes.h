// Eight bytes of a text as one 64-bit word, tested all at once: the host's form of the scanner
// and the parsers looks at a field in one step where a byte loop would stop at every length.
// Only for bytes inside a CountedString's 255: those past the text's length are read as well, so
// every caller treats them as a stop of its own (StopsFrom).
#pragma once

#include <stdint.h>

namespace EightBytes {

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;
// The first byte is the lowest; the compiler makes one load of it.
inline uint64_t Load(const uint8_t* p) {
  return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24 |
         uint64_t(p[4]) << 32 | uint64_t(p[5]) << 40 | uint64_t(p[6]) << 48 | uint64_t(p[7]) << 56;
}

// The high bit of every byte of x that is not 0, and only of those: the low seven bits added to
// 7Fh reach bit 7 exactly when one of them is set, and never carry into the next byte.
constexpr uint64_t NonZero(uint64_t x) { return (((x & ~kHighBits) + ~kHighBits) | x) & kHighBits; }
constexpr uint64_t Zero(uint64_t x) { return ~NonZero(x) & kHighBits; }
constexpr uint64_t Equal(uint64_t word, uint8_t c) { return Zero(word ^ (kOnes * c)); }
// Bytes that are not decimal digits: high nibble not 3, or a low nibble above 9 (adding 6 to the
// low seven bits carries it into the high nibble, never into the next byte).
constexpr uint64_t NotDigits(uint64_t word) {
  const uint64_t highNibbles = kOnes * 0xF0;
  return NonZero(((word & highNibbles) ^ (kOnes * 0x30)) |
                 ((((word & ~kHighBits) + kOnes * 6) & highNibbles) ^ (kOnes * 0x30)));
}
// A stop at every byte from `count` on (count = 0..8), for bytes past the end of a text.
constexpr uint64_t StopsFrom(int16_t count) {
  return count >= 8 ? 0 : (~uint64_t(0) << (8 * count)) & kHighBits;
}
// The index of the first byte flagged (flags not 0), 0..7.
inline int16_t First(uint64_t flags) { return static_cast<int16_t>(__builtin_ctzll(flags) >> 3); }

// The value of the first `count` bytes (1..8, decimal digits) as a whole number.
constexpr uint32_t DigitsValue(uint64_t word, int16_t count) {
  // Digits to 0..9; a borrow from a byte past `count` only runs upwards, and the shift drops
  // those bytes and puts zeros, leading zeros of the number, in front.
  word = (word - kOnes * '0') << (8 * (8 - count));
  // Pairs, then fours, then all eight, each lane holding at most 99, 9999 and 99999999.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
  return static_cast<uint32_t>(word * 10000 + (word >> 32));
}

}  // namespace EightBytes
