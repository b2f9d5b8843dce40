// Parsing and printing of integers and Float48 reals, every real step a rounded Float48 one.
#include "fields/Numbers.h"

#include "fields/ConversionForm.h"
#include "fields/DigitMask.h"

namespace Numbers {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kNotADigit = 0xFF;
// Before a digit is added, a value this large would no longer fit 32 bits.
constexpr uint32_t kDigitLimit = uint32_t(1) << 28;
// Up to here value × 10 + digit stays below 2^40: every such Float48 step is exact, so an
// integer accumulator gives the very same bits and costs no rounding.
constexpr uint64_t kExactDigitLimit = ((uint64_t(1) << 40) - 10) / 10;
constexpr uint64_t kRounded = ~uint64_t(0);
constexpr uint64_t kTwoToTheForty = uint64_t(1) << 40;
constexpr int16_t kMaxExponent = 63;
constexpr int16_t kMinScale = -74;
constexpr int16_t kMaxScale = 38;
// Below this a decimal exponent is applied in two steps (no power beyond 10^38 exists).
constexpr int16_t kScaleStep = -36;
constexpr int16_t kMaxDecimals = 11;
constexpr int16_t kDigitCount = 12;
constexpr uint64_t kFractionMask = (uint64_t(1) << 39) - 1;

// 0..15 for a hexadecimal digit, kNotADigit for anything else.
uint8_t DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;  // lower case
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotADigit;
}

// The bytes a conversion reads: `length` of them from `chars`.
struct Text {
  const uint8_t* chars;
  int16_t length;
};

// Eight bytes as a word, the first in the low byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are read a word at a time");
inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t word;
  __builtin_memcpy(&word, p, 8);
  return word;
}

// The value of eight decimal digits, the first (most significant) in the low byte: pairs, then
// fours, then all eight, each step one multiplication for every lane at once.
inline uint64_t EightDigits(uint64_t word) {
  word &= 0x0F0F0F0F0F0F0F0F;
  word = (word * (1 + (10 << 8)) >> 8) & 0x00FF00FF00FF00FF;
  word = (word * (1 + (100 << 16)) >> 16) & 0x0000FFFF0000FFFF;
  return word * (1 + (uint64_t(10000) << 32)) >> 32;
}

// 10^k for k = 0..16.
constexpr uint64_t kRunScale[17] = {1,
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
// right-aligned for EightDigits. The shift by 64 - 8 × count is done in two halves, so that a count
// of 0 shifts everything out.
inline uint64_t RightAligned(const uint8_t* p, int32_t count) {
  const int32_t cut = 64 - 8 * count;
  return LoadWord(p) << (cut >> 1) << (cut - (cut >> 1));
}

// The value of the `count` (0..16) decimal digits from p: up to eight (the usual case) as one
// word, more as the last eight and the ones before them. Reads 16 bytes from p.
inline uint64_t RunValue(const uint8_t* p, int32_t count) {
  if (count <= 8) return EightDigits(RightAligned(p, count));
  const int32_t high = count - 8;
  return EightDigits(RightAligned(p, high)) * 100000000 + EightDigits(LoadWord(p + high));
}

// Reads the decimal digits from p on into `whole` (whole × 10 + digit a step) and returns where
// they end: at `end` or at the first byte that is no digit.
inline const uint8_t* ReadDigits(const uint8_t* p, const uint8_t* end, uint64_t& whole) {
  for (uint8_t digit; p != end && (digit = *p - '0') <= 9; ++p) whole = whole * 10 + digit;
  return p;
}

// A whole number from `i` on (0-based; the text's blanks already behind): an optional sign, then
// decimal digits, or "$" and hexadecimal digits. Leaves `i` at the first character that cannot
// continue the number; an error sets `error` to its 1-based position.
void ScanWhole(const Text& text, int16_t& i, int32_t& value, int16_t& error) {
  const uint8_t* const chars = text.chars;
  const int16_t length = text.length;
  // Nothing left, nothing behind the sign or behind the "$": each is a number without digits.
  const uint8_t first = i != length ? chars[i] : 0;
  const bool negative = first == '-';
  if (negative || first == '+') ++i;
  uint32_t magnitude = 0;
  int16_t start = i;
  if (i != length && chars[i] == '$') {
    start = ++i;
    for (; i != length; ++i) {
      const uint8_t digit = DigitValue(chars[i]);
      if (digit == kNotADigit) break;
      if (magnitude >= kDigitLimit) {
        error = i + 1;
        return;
      }
      magnitude = magnitude * 16 + digit;
    }
    if (i == start) {
      error = i + 1;
      return;
    }
  } else {
    // The limit cannot be reached before the tenth digit (99,999,999 is below 2^28), so the
    // host's form gives the first nine no test; the DOS program's form tests every digit, in
    // less code.
    const int16_t unchecked = !kFastConversions ? i : length - i > 9 ? i + 9 : length;
    uint8_t digit = 0;
    while (i < unchecked && (digit = chars[i] - '0') <= 9) {
      magnitude = magnitude * 10 + digit;
      ++i;
    }
    if (i >= unchecked) {
      for (; i != length && (digit = chars[i] - '0') <= 9; ++i) {
        if (magnitude >= kDigitLimit) {
          error = i + 1;
          return;
        }
        magnitude = magnitude * 10 + digit;
      }
    }
    // No digit at all, or a number beyond the signed 32-bit range.
    if (i == start || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
      error = i + 1;
      return;
    }
  }
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

void SkipBlanks(const Text& text, int16_t& i) {
  while (i != text.length && text.chars[i] == kBlank) ++i;
}

// "00" to "99": two digits a step.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `value` (none for 0) in front of `end`; returns the first.
uint8_t* PutDigits(uint32_t value, uint8_t* end) {
  if constexpr (kFastConversions) {
    for (; value >= 100; value /= 100) {
      const char* pair = kDigitPairs + 2 * (value % 100);
      *--end = static_cast<uint8_t>(pair[1]);
      *--end = static_cast<uint8_t>(pair[0]);
    }
    if (value >= 10) {
      *--end = static_cast<uint8_t>(kDigitPairs[2 * value + 1]);
      *--end = static_cast<uint8_t>(kDigitPairs[2 * value]);
      return end;
    }
  }
  for (; value != 0; value /= 10) *--end = static_cast<uint8_t>('0' + value % 10);
  return end;
}

// Appends `count` bytes right-aligned in `width` columns. A width beyond the text's capacity
// gives fewer blanks, never fewer digits.
void AppendAligned(const uint8_t* chars, int16_t count, int16_t width, CountedString& text) {
  if constexpr (kFastConversions) {
    // Only for the widths and texts that AppendRealInWords and AppendInteger's own whole words
    // leave; the usual ones never come here.
    int16_t blanks = width > count ? width - count : 0;
    const int16_t room = 255 - text.length;
    if (blanks + count > room) blanks = room > count ? room - count : 0;
    uint8_t* out = text.chars + text.length;
    for (int16_t k = 0; k != blanks; ++k) *out++ = kBlank;
    // More than the room left cannot come: the longest text has 52 bytes.
    const int16_t kept = count < room - blanks ? count : room - blanks;
    for (int16_t k = 0; k != kept; ++k) *out++ = chars[k];
    text.length = static_cast<uint8_t>(out - text.chars);
  } else {
    for (int16_t column = count; column < width && text.length + count < 255; ++column) {
      AppendChar(text, kBlank);
    }
    while (count-- > 0) AppendChar(text, *chars++);
  }
}

constexpr uint64_t kPowersOfTen[13] = {
    1,        10,        100,        1000,        10000,        100000,       1000000,
    10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};
// 5^11: ten to the eleventh without its factor 2^11.
constexpr uint64_t kFiveToTheEleventh = 48828125;
constexpr uint32_t kHundredMillion = 100000000;
// 5^0 .. 5^11: ten to the n-th without its factor 2^n.
constexpr uint64_t kFivePowers[12] = {1,     5,     25,     125,     625,     3125,
                                      15625, 78125, 390625, 1953125, 9765625, 48828125};
constexpr uint64_t kAsciiZeros = 0x0101010101010101 * '0';
constexpr uint64_t kEightBlanks = 0x0101010101010101 * kBlank;

// The eight decimal digits of `value` (below 10^8), leading zeros included, as the bytes of a
// word in text order (the first digit in the lowest byte), each 0..9: the halves of four digits,
// then of two, then single digits split in every lane of the word at once, each quotient by a
// multiplication that is exact within the lane's range (v × 5243 / 2^19 for v below 10^4,
// v × 103 / 2^10 for v below 100).
[[gnu::always_inline]] inline uint64_t EightDigits(uint32_t value) {
  const uint32_t high = value / 10000;
  uint64_t lanes = high | uint64_t(value - high * 10000) << 32;
  const uint64_t hundreds = (lanes * 5243 >> 19) & 0x0000007F0000007F;
  lanes = hundreds | (lanes - hundreds * 100) << 16;
  const uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000F;
  return tens | (lanes - tens * 10) << 8;
}

// The decimal digits of a whole number below 10^15 ("0" for a zero), `count` of them in text
// order from the lowest byte of `first` on, then on in `second`.
struct WordDigits {
  uint64_t first;
  uint64_t second;
  int16_t count;
};

WordDigits DigitsOf(uint64_t value) {
  const uint32_t high = static_cast<uint32_t>(value / kHundredMillion);
  const uint64_t low = EightDigits(static_cast<uint32_t>(value % kHundredMillion)) + kAsciiZeros;
  if (high == 0) {
    // Leading zeros dropped, the last digit kept.
    const int16_t lead =
        static_cast<int16_t>(__builtin_ctzll((low - kAsciiZeros) | uint64_t(1) << 56) >> 3);
    return {low >> 8 * lead, 0, static_cast<int16_t>(8 - lead)};
  }
  // At least one leading zero here (high < 10^7), so no shift reaches 64.
  const uint64_t highDigits = EightDigits(high);
  const int16_t lead = static_cast<int16_t>(__builtin_ctzll(highDigits) >> 3);
  return {(highDigits + kAsciiZeros) >> 8 * lead | low << (64 - 8 * lead), low >> 8 * lead,
          static_cast<int16_t>(16 - lead)};
}

// The point and the last `count` (1 to 7) of EightDigits' digits, in text order.
uint64_t Fraction(uint64_t digits, int16_t count) {
  return uint64_t('.') | ((digits + kAsciiZeros) >> (8 * (8 - count))) << 8;
}

// The whole-word writes below stay within a text's 255 bytes for these: at most 16 blanks, then
// at most 64 bytes stored (13 digits and sign in two words, then 28 zeros, a point and 11 places
// in up to six).
bool FitsInWords(int16_t width, const CountedString& text) {
  return text.length <= 255 - 80 && width <= 16;
}

// Stores the blanks in front of a text of `count` bytes in `width` columns; returns where the
// text begins.
uint8_t* PutBlanks(int16_t count, int16_t width, CountedString& text) {
  uint8_t* const out = text.chars + text.length;
  __builtin_memcpy(out, &kEightBlanks, 8);
  __builtin_memcpy(out + 8, &kEightBlanks, 8);
  return out + (width > count ? width - count : 0);
}

uint8_t* PutWords(const WordDigits& digits, uint8_t* out) {
  __builtin_memcpy(out, &digits.first, 8);
  __builtin_memcpy(out + 8, &digits.second, 8);
  return out + digits.count;
}

// The host's rare case, a width beyond FitsInWords: built in a buffer and aligned behind the
// text, out of line, so that the usual case needs no buffer and no stack frame.
[[gnu::cold, gnu::noinline]] void AppendIntegerBuiltApart(int32_t value, int16_t width,
                                                          CountedString& text) {
  uint8_t chars[11];
  uint8_t* const end = chars + 11;
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  uint8_t* first = magnitude != 0 ? PutDigits(magnitude, end) : end - 1;
  if (magnitude == 0) *first = '0';
  if (value < 0) *--first = '-';
  AppendAligned(first, static_cast<int16_t>(end - first), width, text);
}

}  // namespace

void AppendInteger(int32_t value, int16_t width, CountedString& text) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  if constexpr (kFastConversions) {
    if (FitsInWords(width, text)) {
      // The digits in pairs from the last, straight into place: their count first, from the
      // bit length (bits × 1233 / 2^12 is log10(2^bits) rounded down, within one of the count).
      const int16_t bits = static_cast<int16_t>(32 - __builtin_clz(magnitude | 1));
      const int16_t guess = static_cast<int16_t>(bits * 1233 >> 12);
      const int16_t count =
          static_cast<int16_t>(guess + (magnitude >= kPowersOfTen[guess]) + (magnitude == 0));
      const bool negative = value < 0;
      uint8_t* out = PutBlanks(static_cast<int16_t>(negative + count), width, text);
      *out = '-';  // behind the digits' place unless the value is negative
      uint8_t* const end = out + negative + count;
      end[-1] = '0';  // a zero's digit; any other value writes over it
      PutDigits(magnitude, end);
      text.length = static_cast<uint8_t>(end - text.chars);
      return;
    }
    return AppendIntegerBuiltApart(value, width, text);
  }
  uint8_t chars[11];
  uint8_t* const end = chars + 11;
  uint8_t* first = end;
  if constexpr (kFastConversions) {
    first = magnitude != 0 ? PutDigits(magnitude, end) : end - 1;
    if (magnitude == 0) *first = '0';
  } else {
    do {
      *--first = static_cast<uint8_t>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  if (value < 0) *--first = '-';
  AppendAligned(first, static_cast<int16_t>(end - first), width, text);
}

namespace {

// The text of a value in fixed point with 39 fraction bits, 1 <= fixed / 2^39 < 10 (0 for a
// zero), whose first digit stands at 10^exponent, with `places` decimals: sign, up to 39 integer
// digits, point, up to 11 places, written in front of `end`. Returns the first byte.
//
// The host's form: the twelve digits D0..D11, cut off, not rounded, are those of
// floor(fixed × 10^11 / 2^39) = floor(fixed × 5^11 / 2^28), taken in two parts so that no
// product passes 64 bits. The first `shown` of them reach the text, rounded by the next one (a
// carry past D0 gives one digit more), and `zeros` digits past the eleventh follow them: read
// so, they are the value times 10^places, whatever the carry did to the exponent.
uint8_t* RealDigitsFromOneNumber(uint64_t fixed, int16_t exponent, int16_t places, uint8_t* end) {
  const uint64_t low = fixed & ((uint64_t(1) << 28) - 1);
  const uint64_t digits = (fixed >> 28) * kFiveToTheEleventh + (low * kFiveToTheEleventh >> 28);
  int16_t shown = places + exponent + 1;
  int16_t zeros = 0;
  uint64_t kept = 0;
  if (shown > kMaxDecimals) {
    zeros = shown - kMaxDecimals;
    shown = kMaxDecimals;
  }
  // Cut to shown + 1 digits, then rounded by the last: (digits / 10^k + 5) / 10, in one division
  // as (digits + 5 × 10^k) / 10^(k + 1), since floor((q + 5) / 10 + r / 10^(k + 1)) with
  // r < 10^k is floor((q + 5) / 10).
  if (shown >= 0) {
    const int16_t cut = kMaxDecimals - shown;
    kept = (digits + 5 * kPowersOfTen[cut]) / kPowersOfTen[cut + 1];
  }
  uint8_t* first = end - zeros;
  for (uint8_t* p = first; p != end; ++p) *p = '0';
  if (kept >= kHundredMillion) {
    uint8_t* const low8 = first - 8;
    first = PutDigits(static_cast<uint32_t>(kept % kHundredMillion), first);
    while (first != low8) *--first = '0';
    kept /= kHundredMillion;
  }
  first = PutDigits(static_cast<uint32_t>(kept), first);
  // At least one digit before the point.
  while (end - first <= places) *--first = '0';
  if (places > 0) {
    // The integer digits move one place to the front to make room for the point.
    uint8_t* const point = end - places - 1;
    for (uint8_t* p = first - 1; p != point; ++p) *p = p[1];
    *point = '.';
    --first;
  }
  return first;
}

// The DOS program's form, the same text digit by digit: no 64-bit divisions and less code.
uint8_t* RealDigitsOneByOne(uint64_t fixed, int16_t exponent, int16_t places, uint8_t* end) {
  // The twelve digits from digits[1] on; digits[0] takes a carry out of the first one.
  uint8_t digits[1 + kDigitCount] = {};
  if (fixed != 0) {
    for (uint8_t i = 1; i <= kDigitCount; ++i) {
      digits[i] = static_cast<uint8_t>(fixed >> 39);
      fixed = (fixed & kFractionMask) * 10;
    }
  }
  // The first `shown` digits reach the text; the next one rounds them, unless not even the
  // first digit reaches it.
  int16_t shown = places + exponent + 1;
  if (shown > kMaxDecimals) shown = kMaxDecimals;
  if (shown < 0) {
    shown = 0;
  } else if (digits[shown + 1] >= 5) {
    uint8_t* carry = digits + shown;
    while (*carry == 9) *carry-- = 0;
    ++*carry;
  }
  for (int16_t i = shown + 1; i <= kDigitCount; ++i) digits[i] = 0;
  const uint8_t* first = digits + 1;
  if (digits[0] != 0) {
    --first;
    ++exponent;
  }
  // Place p (p > 0 before the point, p < 0 behind it) shows digit exponent - p; the text is
  // written from the front, then moved to end at `end`.
  uint8_t chars[52];
  uint8_t* out = chars;
  for (int16_t p = exponent < 0 ? 0 : exponent; p >= -places; --p) {
    const uint16_t i = exponent - p;
    *out++ = static_cast<uint8_t>('0' + (i < kDigitCount ? first[i] : 0));
    if (p == 0 && places > 0) *out++ = '.';
  }
  while (out != chars) *--end = *--out;
  return end;
}

// The host's form of the text for a width FitsInWords, written straight behind the text in
// whole words: the same digits as RealDigitsFromOneNumber, kept × 10^zeros (the value times
// 10^places), but taken apart at the point into the whole part and the places, so that nothing
// moves. The digits cut to shown + 1, floor(fixed × 10^shown / 2^39), come from two 64-bit
// products as there, with 5^shown for 5^11 and a shift for the division by 10^(11 − shown).
void AppendRealInWords(uint64_t fixed, int16_t exponent, int16_t places, bool negative,
                       int16_t width, CountedString& text) {
  int16_t shown = places + exponent + 1;
  int16_t zeros = 0;
  if (shown > kMaxDecimals) {
    zeros = shown - kMaxDecimals;
    shown = kMaxDecimals;
  }
  uint64_t kept = 0;
  if (shown >= 0) {
    const uint64_t five = kFivePowers[shown];
    const uint64_t low = fixed & ((uint64_t(1) << 28) - 1);
    const uint64_t cut = ((fixed >> 28) * five + (low * five >> 28)) >> (kMaxDecimals - shown);
    kept = (cut + 5) / 10;
  }
  if (kept < kHundredMillion && places != 0 && places <= 7) {
    // The usual: all of kept's digits in one word, the whole part's in its first 8 - places
    // bytes (at least the last of them shown), the places' in the rest.
    const int16_t wholeBytes = 8 - places;
    const uint64_t digits = EightDigits(static_cast<uint32_t>(kept));
    const int16_t lead =
        static_cast<int16_t>(__builtin_ctzll(digits | uint64_t(1) << (8 * wholeBytes - 8)) >> 3);
    const uint64_t chars = digits + kAsciiZeros;
    const int16_t count = wholeBytes - lead;
    uint8_t* out = PutBlanks(static_cast<int16_t>(negative + count + 1 + places), width, text);
    *out = '-';  // behind the digits' place unless the value is negative
    out += negative;
    // The whole part, then the point and the places over what followed it.
    const uint64_t whole = chars >> 8 * lead;
    const uint64_t fraction = uint64_t('.') | chars >> 8 * wholeBytes << 8;
    __builtin_memcpy(out, &whole, 8);
    __builtin_memcpy(out + count, &fraction, 8);
    text.length = static_cast<uint8_t>(out + count + 1 + places - text.chars);
    return;
  }
  if (zeros >= places) {
    // The large values: kept's digits, zeros - places zeros, and places that are all zeros (up
    // to 28 + 12 bytes, stored as 48 zeros with the point put among them).
    const WordDigits digits = DigitsOf(kept);
    const int16_t tail = zeros - places;
    uint8_t* out = PutBlanks(
        static_cast<int16_t>(negative + digits.count + tail + (places != 0) + places), width, text);
    *out = '-';  // behind the digits' place unless the value is negative
    out = PutWords(digits, out + negative);
    for (int16_t k = 0; k != 48; k += 8) __builtin_memcpy(out + k, &kAsciiZeros, 8);
    if (places != 0) out[tail] = '.';
    text.length = static_cast<uint8_t>(out + tail + (places != 0) + places - text.chars);
    return;
  }
  // The rest: the last places - zeros of kept's digits stand behind the point, then the zeros.
  const int16_t behind = places - zeros;
  uint64_t whole, fraction;
  if (behind == 4) {  // the usual four places, by a constant divisor
    whole = kept / 10000;
    fraction = kept % 10000;
  } else {
    whole = kept / kPowersOfTen[behind];
    fraction = kept - whole * kPowersOfTen[behind];
  }
  fraction *= kPowersOfTen[zeros];
  const WordDigits digits = DigitsOf(whole);
  uint8_t* out = PutBlanks(static_cast<int16_t>(negative + digits.count + 1 + places), width, text);
  *out = '-';  // behind the digits' place unless the value is negative
  out = PutWords(digits, out + negative);
  if (places <= 7) {
    const uint64_t word = Fraction(EightDigits(static_cast<uint32_t>(fraction)), places);
    __builtin_memcpy(out, &word, 8);
  } else {
    // Eight digits and the 0 to 3 in front of them (shifted in two steps: none for 8 places).
    const uint64_t high =
        (EightDigits(static_cast<uint32_t>(fraction / kHundredMillion)) + kAsciiZeros) >>
        (8 * (15 - places)) >> 8;
    const uint64_t low =
        EightDigits(static_cast<uint32_t>(fraction % kHundredMillion)) + kAsciiZeros;
    *out = '.';
    __builtin_memcpy(out + 1, &high, 8);
    __builtin_memcpy(out + places - 7, &low, 8);
  }
  out += places + 1;
  text.length = static_cast<uint8_t>(out - text.chars);
}

// The host's rare case, a width beyond FitsInWords: the text built in a buffer of its own, then
// aligned behind the text, out of line, so that the usual case needs no buffer and no stack frame.
[[gnu::cold, gnu::noinline]] void AppendRealBuiltApart(uint64_t fixed, int16_t exponent,
                                                       int16_t places, bool negative, int16_t width,
                                                       CountedString& text) {
  uint8_t chars[56];
  uint8_t* const end = chars + 56;
  uint8_t* first = RealDigitsFromOneNumber(fixed, exponent, places, end);
  if (negative) *--first = '-';
  AppendAligned(first, static_cast<int16_t>(end - first), width, text);
}

}  // namespace

void AppendReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  const int16_t places = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  // The value as 1 <= w < 10 times 10^exponent; w in fixed point (0 for a zero).
  uint64_t fixed = 0;
  int16_t exponent = 0;
  if (!Float48IsZero(value)) {
    const int16_t binary = Float48Exponent(value) + 1;        // |value| < 2^binary
    exponent = static_cast<int16_t>((77 * binary + 5) >> 8);  // about log10(2^binary), floored
    if (exponent < -kMaxScale) exponent = -kMaxScale;
    if constexpr (kFastConversions) {
      bool tenfold = false;
      fixed = Float48ScaledFixed(value, static_cast<int16_t>(-exponent), tenfold);
      exponent -= tenfold;
    } else {
      Float48 w = value;
      if (Float48IsNegative(w)) Float48Negate(w);
      bool overflow = false;  // 1 <= w < 10 here cannot overflow
      Float48Scale(w, static_cast<int16_t>(-exponent), overflow);
      if (Float48Exponent(w) < 0) {
        Float48Times10(w, overflow);
        --exponent;
      }
      fixed = Float48Significand(w) << Float48Exponent(w);
    }
  }
  if constexpr (kFastConversions) {
    if (FitsInWords(width, text)) {
      return AppendRealInWords(fixed, exponent, places, Float48IsNegative(value), width, text);
    }
    return AppendRealBuiltApart(fixed, exponent, places, Float48IsNegative(value), width, text);
  }
  uint8_t chars[56];
  uint8_t* const end = chars + 56;
  uint8_t* first = kFastConversions ? RealDigitsFromOneNumber(fixed, exponent, places, end)
                                    : RealDigitsOneByOne(fixed, exponent, places, end);
  if (Float48IsNegative(value)) *--first = '-';
  AppendAligned(first, static_cast<int16_t>(end - first), width, text);
}

namespace {

// The whole reading of an integer, for any text the short way leaves (cold: the host's short way
// stays a leaf without this part's registers and stack).
[[gnu::cold]] void ParseIntegerWhole(const Text& text, int32_t& value, int16_t& errorPosition) {
  int16_t i = 0;
  int16_t error = 0;
  int32_t number = 0;
  SkipBlanks(text, i);
  ScanWhole(text, i, number, error);
  if (error == 0 && i != text.length) error = i + 1;
  value = error == 0 ? number : 0;
  errorPosition = error;
}

// The whole reading of a real, step by step.
[[gnu::cold]] void ParseRealWhole(const Text& text, Float48& value, int16_t& errorPosition) {
  const uint8_t* const chars = text.chars;
  const int16_t length = text.length;
  int16_t i = 0;
  int16_t error = 0;
  bool negative = false;
  SkipBlanks(text, i);
  if (i != length) {
    negative = chars[i] == '-';
    if (negative || chars[i] == '+') ++i;
  }
  // The digits, point left out, as one whole number: exact while below 2^40, where every Float48
  // step of value × 10 + digit is exact too; from there on in rounded Float48 steps, with
  // `exact` set out of reach.
  uint64_t exact = 0;
  Float48 result;
  const int16_t digitsStart = i;
  int16_t point = -1;
  for (; i != length; ++i) {
    const uint8_t digit = chars[i] - '0';
    if (digit > 9) {
      if (chars[i] != '.' || point >= 0) break;
      point = i;
      continue;
    }
    if (exact <= kExactDigitLimit) {
      exact = exact * 10 + digit;
      continue;
    }
    if (exact != kRounded) Float48FromWhole(exact, result);
    exact = kRounded;
    bool overflow = false;
    Float48Times10(result, overflow);
    Float48 next;
    Float48FromWhole(digit, next);
    Float48Add(result, next, result, overflow);
    if (overflow) {
      error = i + 2;  // just behind the digit
      break;
    }
  }
  const int16_t fractionDigits = point >= 0 ? i - point - 1 : 0;
  // A point alone is a number, a sign alone is not.
  if (error == 0 && i == digitsStart) error = i + 1;
  int32_t exponent = 0;
  if (error == 0 && i != length && (chars[i] | 0x20) == 'e') {
    ++i;
    ScanWhole(text, i, exponent, error);
    if (error == 0 && (exponent < -kMaxExponent || exponent > kMaxExponent)) error = i + 1;
  }
  if (error == 0) {
    int16_t scale = static_cast<int16_t>(exponent - fractionDigits);
    bool overflow = scale < kMinScale || scale > kMaxScale || i != length;
    if (!overflow) {
      // Below 10^-36 in two steps (no power beyond 10^38 exists).
      const int16_t step = scale < kScaleStep ? kScaleStep : scale;
      if (exact != kRounded) {
        Float48ScaleWhole(exact, step, result, overflow);
      } else {
        Float48Scale(result, step, overflow);
      }
      if (step != scale) Float48Scale(result, scale - step, overflow);
    }
    if (overflow) error = i + 1;
  }
  if (error != 0) {
    Float48FromWhole(0, result);
  } else if (negative) {
    Float48Negate(result);
  }
  value = result;
  errorPosition = error;
}

// The same for the host's short ways, which give up with a tail call: the text in registers, so
// that they keep no stack frame of their own.
[[gnu::cold]] void ParseIntegerWholeAt(const uint8_t* chars, int16_t length, int32_t& value,
                                       int16_t& errorPosition) {
  const Text text = {chars, length};
  ParseIntegerWhole(text, value, errorPosition);
}

[[gnu::cold]] void ParseRealWholeAt(const uint8_t* chars, int16_t length, Float48& value,
                                    int16_t& errorPosition) {
  const Text text = {chars, length};
  ParseRealWhole(text, value, errorPosition);
}

// The host's short way for the usual hexadecimal text: a minus or not, "$" and one to eight
// digits that end it. Before the eighth the magnitude is below 2^28, so no digit can pass the
// limit, and the value is the magnitude, negated or not, as the whole reading makes it; anything
// else is read there.
void ParseHexInteger(const uint8_t* chars, uint8_t count, int32_t& value, int16_t& errorPosition) {
  const bool negative = chars[0] == '-';
  const uint8_t* const digits = chars + negative + 1;
  const uint8_t* const end = chars + count;
  if (digits != end && end - digits <= 8) {
    uint32_t magnitude = 0;
    const uint8_t* p = digits;
    for (uint8_t digit; p != end && (digit = DigitValue(*p)) != kNotADigit; ++p)
      magnitude = magnitude * 16 + digit;
    if (p == end) {
      value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
      errorPosition = 0;
      return;
    }
  }
  return ParseIntegerWholeAt(chars, count, value, errorPosition);
}

}  // namespace

void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition) {
  ParseInteger(text, 0, text.length, value, errorPosition);
}

void ParseInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                  int16_t& errorPosition) {
  const uint8_t* const chars = line.chars + first;
  if constexpr (kFastConversions) {
    // The usual text, a minus or not and one to ten decimal digits that end it, read here and
    // now: ten digits stay far within 64 bits, so the range is tested once, at the end. Anything
    // else (and a number out of range) is read again from the start below.
    // Pointers rather than 16-bit positions: no widening of an index at every digit.
    const uint8_t* const begin = chars + (count != 0 && chars[0] == '-');
    const uint8_t* const end = chars + count;
    if (end - begin <= 10) {
      uint64_t magnitude = 0;
      const uint8_t* const p = ReadDigits(begin, end, magnitude);
      const bool negative = begin != chars;
      if (p == end && p != begin && magnitude <= 0x7FFFFFFFu + uint64_t(negative)) {
        const uint32_t low = static_cast<uint32_t>(magnitude);
        value = static_cast<int32_t>(negative ? 0u - low : low);
        errorPosition = 0;
        return;
      }
    }
    if (begin != end && *begin == '$') return ParseHexInteger(chars, count, value, errorPosition);
    return ParseIntegerWholeAt(chars, count, value, errorPosition);
  }
  const Text text = {chars, count};
  ParseIntegerWhole(text, value, errorPosition);
}

void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition) {
  ParseReal(text, 0, text.length, value, errorPosition);
}

void ParseReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
               int16_t& errorPosition) {
  const uint8_t* const chars = line.chars + first;
  if constexpr (kFastConversions) {
    // The usual text, read here and now: a minus or not, up to 19 digits with at most one point
    // among them, and perhaps "e", a sign and one or two decimal digits, which end it. While the
    // digits' whole number stays below 2^40 every step of them is exact, so it is that number,
    // scaled as the whole reading scales it. Anything else (and an overflow) is read again from
    // the start below.
    // Pointers rather than 16-bit positions: no widening of an index at every digit.
    const uint8_t* const begin = chars + (count != 0 && chars[0] == '-');
    const uint8_t* const end = chars + count;
    uint64_t whole = 0;
    const uint8_t* p = ReadDigits(begin, end, whole);
    int32_t digits = static_cast<int32_t>(p - begin);
    int32_t scale = 0;
    if (p != end && *p == '.') {
      const uint8_t* const fraction = ++p;
      if (fraction + 16 <= line.chars + 255) {
        // The fraction's digits, up to 16, without a loop: its length (anyone's guess, so a
        // loop's end would be mispredicted) from a mask of the 16 bytes behind the point that
        // are no digits or lie past the text, its value from one word (up to eight digits, the
        // usual case) or two.
        const int32_t left = static_cast<int32_t>(end - fraction);
        const uint32_t stops = NonDigitMask(fraction) | ~uint32_t(0) << (left < 16 ? left : 16);
        const int32_t run = __builtin_ctz(stops);
        whole = whole * kRunScale[run] + RunValue(fraction, run);
        p = fraction + run;
      } else {
        p = ReadDigits(p, end, whole);
      }
      scale = static_cast<int32_t>(fraction - p);
      digits -= scale;
    }
    // The exponent without a branch on its form (a sign or not, one digit or two: anyone's
    // guess), reading up to three bytes behind the "e" whatever the text's length, and so only
    // where they lie within the line.
    if (p != end && (*p | 0x20) == 'e' && p < line.chars + 255 - 3) {
      const uint8_t sign = p[1];
      const bool minus = sign == '-';
      const uint8_t* const e = p + 1 + (minus | (sign == '+'));
      const uint32_t d0 = e[0] - uint32_t('0'), d1 = e[1] - uint32_t('0');
      const bool two = (d1 <= 9) & (e + 1 < end);
      // (Products and masks: a compiler turns the choices into branches.)
      const uint32_t exponent = d0 * (1 + 9 * two) + d1 * two;
      if ((d0 <= 9) & (e + 1 + two == end) & (exponent <= uint32_t(kMaxExponent))) {
        const int32_t flip = -int32_t(minus);
        scale += (static_cast<int32_t>(exponent) ^ flip) - flip;
        p = end;
      }
    }
    if (p == end && digits != 0 && digits <= 19 && whole < kTwoToTheForty && scale >= kMinScale &&
        scale <= kMaxScale) {
      Float48 result;
      if (!Float48ScaleWholeSigned(whole, static_cast<int16_t>(scale), begin != chars, result)) {
        value = result;
        errorPosition = 0;
        return;
      }
    }
    return ParseRealWholeAt(chars, count, value, errorPosition);
  }
  const Text text = {chars, count};
  ParseRealWhole(text, value, errorPosition);
}

void FormatInteger(int32_t value, int16_t width, CountedString& text) {
  text.length = 0;
  AppendInteger(value, width, text);
}

void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  text.length = 0;
  AppendReal(value, width, decimals, text);
}

}  // namespace Numbers
