// The fast paths of the conversions: whole words, tables and SSE2 on the usual texts and widths,
// a call into the reference conversions for the rest.
#include "fastfields/Numbers.h"

#include "fastfields/DigitWords.h"
#include "fastfields/Float48Scaling.h"
#include "fields/Numbers.h"

namespace FastFields {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kNotADigit = 0xFF;
constexpr int16_t kMaxScale = 38;
constexpr int16_t kMaxDecimals = 11;

// 0..15 for a hexadecimal digit, kNotADigit for anything else.
uint8_t DigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  c |= 0x20;  // lower case
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotADigit;
}

// "00" to "99": two digits a step.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of `value` (none for 0) in front of `end`; returns the first.
uint8_t* PutDigits(uint32_t value, uint8_t* end) {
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
  if (value != 0) *--end = static_cast<uint8_t>('0' + value);
  return end;
}

constexpr uint32_t kHundredMillion = 100000000;
// 5^0 .. 5^10: ten to the n-th without its factor 2^n.
constexpr uint64_t kFivePowers[11] = {1,     5,     25,     125,     625,    3125,
                                      15625, 78125, 390625, 1953125, 9765625};
constexpr uint64_t kEightBlanks = 0x0101010101010101 * kBlank;

// The eight decimal digits of `value` (below 10^8), leading zeros included, as the bytes of a
// word in text order (the first digit in the lowest byte), each 0..9. The halves of four digits
// split, each lane n (below 10^4) becomes n / 1000 in fixed point with 28 bits of fraction
// (rounded up: exact for every n, the error below 10^4 of the 2^28 / 1000 between two values),
// and each digit is the integer part, the fraction then taken times five with one bit less of
// fraction: one mask and one lea a digit, not a multiplication and its remainder's product at
// every halving, a chain of two cycles a digit in place of five dependent multiplications.
[[gnu::always_inline]] inline uint64_t SplitEightDigits(uint32_t value) {
  constexpr uint64_t kLanes = 0x0000000100000001;
  const uint32_t high = value / 10000;
  uint64_t fixed = (high | uint64_t(value - high * 10000) << 32) * ((uint64_t(1) << 28) / 1000 + 1);
  // Digit k stands at bit 28 - k of its lane after k steps; it goes to byte k of its half.
  uint64_t digits = (fixed >> 28) & (kLanes * 0xF);
  fixed = (fixed & (kLanes * ((uint64_t(1) << 28) - 1))) * 5;
  digits |= (fixed >> 19) & (kLanes * 0xF00);
  fixed = (fixed & (kLanes * ((uint64_t(1) << 27) - 1))) * 5;
  digits |= (fixed >> 10) & (kLanes * 0xF0000);
  fixed = (fixed & (kLanes * ((uint64_t(1) << 26) - 1))) * 5;
  return digits | ((fixed >> 1) & (kLanes * 0xF000000));
}

// The decimal digits of a whole number below 10^15 ("0" for a zero), `count` of them in text
// order from the lowest byte of `first` on, then on in `second`.
struct WordDigits {
  uint64_t first;
  uint64_t second;
  int16_t count;
};

[[gnu::always_inline]] inline WordDigits DigitsOf(uint64_t value) {
  const uint32_t high = static_cast<uint32_t>(value / kHundredMillion);
  const uint64_t low =
      SplitEightDigits(static_cast<uint32_t>(value % kHundredMillion)) + kAsciiZeros;
  if (high == 0) {
    // Leading zeros dropped, the last digit kept.
    const int16_t lead =
        static_cast<int16_t>(__builtin_ctzll((low - kAsciiZeros) | uint64_t(1) << 56) >> 3);
    return {low >> 8 * lead, 0, static_cast<int16_t>(8 - lead)};
  }
  // At least one leading zero here (high < 10^7), so no shift reaches 64.
  const uint64_t highDigits = SplitEightDigits(high);
  const int16_t lead = static_cast<int16_t>(__builtin_ctzll(highDigits) >> 3);
  return {(highDigits + kAsciiZeros) >> 8 * lead | low << (64 - 8 * lead), low >> 8 * lead,
          static_cast<int16_t>(16 - lead)};
}

// DigitsOf for eleven digits (10^10 <= value < 10^11), their count known: the first three from
// value / 10^8 by a pair of the table, the last eight in one word.
[[gnu::always_inline]] inline WordDigits ElevenDigits(uint64_t value) {
  const uint32_t high = static_cast<uint32_t>(value / kHundredMillion);  // 100..999
  const uint64_t low =
      SplitEightDigits(static_cast<uint32_t>(value - high * kHundredMillion)) + kAsciiZeros;
  const uint32_t first = high / 100;
  uint16_t pair;
  __builtin_memcpy(&pair, kDigitPairs + 2 * (high - first * 100), 2);
  return {('0' + first) | uint64_t(pair) << 8 | low << 24, low >> 40, 11};
}

// The point and the last `count` (1 to 7) of SplitEightDigits' digits, in text order.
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

}  // namespace

void AppendInteger(int32_t value, int16_t width, CountedString& text) {
  // A width beyond FitsInWords, rare: the reference conversion.
  if (!FitsInWords(width, text)) return Fields::AppendInteger(value, width, text);
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : value;
  // The digits in pairs from the last, straight into place: their count first, from the bit
  // length (bits × 1233 / 2^12 is log10(2^bits) rounded down, within one of the count).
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
}

namespace {

// AppendRealInWords' texts of more than eight digits or places: kept's digits and `zeros` more
// are the value times 10^places. Out of line, so that the usual text keeps no registers for it.
[[gnu::noinline]] void AppendLongReal(uint64_t kept, int16_t zeros, int16_t places, bool negative,
                                      int16_t width, CountedString& text) {
  if (zeros >= places) {
    // The large values: kept's digits, zeros - places zeros, and places that are all zeros (up
    // to 28 + 12 bytes, stored as 48 zeros with the point put among them).
    // Eleven digits, the usual (twelve after a carry past the first, fewer with no places),
    // without DigitsOf's search for the first.
    const bool eleven = kept >= kPowersOfTen[kMaxDecimals - 1] && kept < kPowersOfTen[kMaxDecimals];
    const WordDigits digits = eleven ? ElevenDigits(kept) : DigitsOf(kept);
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
    const uint64_t word = Fraction(SplitEightDigits(static_cast<uint32_t>(fraction)), places);
    __builtin_memcpy(out, &word, 8);
  } else {
    // Eight digits and the 0 to 3 in front of them (shifted in two steps: none for 8 places).
    const uint64_t high =
        (SplitEightDigits(static_cast<uint32_t>(fraction / kHundredMillion)) + kAsciiZeros) >>
        (8 * (15 - places)) >> 8;
    const uint64_t low =
        SplitEightDigits(static_cast<uint32_t>(fraction % kHundredMillion)) + kAsciiZeros;
    *out = '.';
    __builtin_memcpy(out + 1, &high, 8);
    __builtin_memcpy(out + places - 7, &low, 8);
  }
  out += places + 1;
  text.length = static_cast<uint8_t>(out - text.chars);
}

// "0" and, with places, the point and `places` zeros: a value none of whose digits reaches the
// last place, a minus ahead when it is negative, as the reference prints it. No digits to make:
// two constant words stored whatever the count.
[[gnu::always_inline]] inline void AppendNoDigitShown(bool negative, int16_t places, int16_t width,
                                                      CountedString& text) {
  constexpr uint64_t kZeroPoint = (kAsciiZeros & ~uint64_t(0xFF00)) | uint64_t('.') << 8;
  const int16_t count = static_cast<int16_t>(1 + (places != 0) + places);
  uint8_t* out = PutBlanks(static_cast<int16_t>(negative + count), width, text);
  *out = '-';  // behind the digits' place unless the value is negative
  out += negative;
  // "0." and 14 zeros, the point beyond the text when there are no places.
  __builtin_memcpy(out, &kZeroPoint, 8);
  __builtin_memcpy(out + 8, &kAsciiZeros, 8);
  text.length = static_cast<uint8_t>(out + count - text.chars);
}

// The text of a value in fixed point with 39 fraction bits, 1 <= fixed / 2^39 < 10 (0 for a
// zero), whose first digit stands at 10^exponent, with `places` decimals, for a width
// FitsInWords, written straight behind the text in whole words: sign, up to 39 integer digits,
// point, up to 11 places.
//
// The first `shown` of the value's digits reach the text, rounded by the next one (a carry past
// the first gives one digit more), and `zeros` digits past the eleventh follow them: `kept` ×
// 10^zeros is the value times 10^places, whatever the carry did to the exponent; it is taken
// apart at the point into the whole part and the places, so that nothing moves. kept is the
// shown digits rounded by the next, floor(fixed × 10^(shown − 1) / 2^39 + 1/2) =
// floor(fixed × 5^(shown − 1) / 2^(40 − shown) + 1/2), the same as cutting to shown + 1 digits
// and rounding those by a tenth (the floor of the cut cannot move a half past a whole), without
// the quotient by ten after the cut on the way to the digits. It comes from two products that
// stay within 64 bits.
[[gnu::always_inline]] inline void AppendRealInWords(uint64_t fixed, int16_t exponent,
                                                     int16_t places, bool negative, int16_t width,
                                                     CountedString& text) {
  int16_t shown = places + exponent + 1;
  int16_t zeros = 0;
  if (shown > kMaxDecimals) {
    zeros = shown - kMaxDecimals;
    shown = kMaxDecimals;
  }
  uint64_t kept = 0;
  if (shown > 0) {
    const uint64_t five = kFivePowers[shown - 1];
    const uint64_t low = fixed & ((uint64_t(1) << 28) - 1);
    const uint64_t half = uint64_t(1) << (kMaxDecimals - shown);
    kept = ((fixed >> 28) * five + (low * five >> 28) + half) >> (kMaxDecimals + 1 - shown);
  } else if (shown == 0) {
    kept = fixed >= uint64_t(5) << 39;  // the first digit alone rounds to one or to none
  }
  if (kept < kHundredMillion && places != 0 && places <= 7) {
    // The usual: all of kept's digits in one word, the whole part's in its first 8 - places
    // bytes (at least the last of them shown), the places' in the rest.
    const int16_t wholeBytes = 8 - places;
    const uint64_t digits = SplitEightDigits(static_cast<uint32_t>(kept));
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
  return AppendLongReal(kept, zeros, places, negative, width, text);
}

}  // namespace

void AppendReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  // A width beyond FitsInWords, rare: the reference conversion.
  if (!FitsInWords(width, text)) return Fields::AppendReal(value, width, decimals, text);
  const int16_t places = decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals;
  // The value as 1 <= w < 10 times 10^exponent; w in fixed point (0 for a zero), scaled as
  // Fields::AppendReal scales it.
  uint64_t fixed = 0;
  int16_t exponent = 0;
  if (!Fields::Float48IsZero(value)) {
    const int16_t binary = Fields::Float48Exponent(value) + 1;  // |value| < 2^binary
    exponent = static_cast<int16_t>((77 * binary + 5) >> 8);    // about log10(2^binary), floored
    if (exponent < -kMaxScale) exponent = -kMaxScale;
    // A value whose first digit lies past the last place shows none of its digits (the scaling
    // could only lower the exponent by one more), whatever w is: no scaling for it.
    if (places + exponent + 1 < 0) {
      return AppendNoDigitShown(Fields::Float48IsNegative(value), places, width, text);
    }
    bool tenfold = false;
    fixed = Float48ScaledFixed(value, static_cast<int16_t>(-exponent), tenfold);
    exponent -= tenfold;
  }
  AppendRealInWords(fixed, exponent, places, Fields::Float48IsNegative(value), width, text);
}

namespace {

// The value of the `count` (1 to 8) hexadecimal digits from p, and whether all of them are
// digits: right-aligned in one word, every byte tested at once, then valued as ParseEightDigits
// values decimal digits, by pairs, fours and all eight. No loop, whose end (the field's length)
// and whose choice between a digit and a letter at every byte would be anyone's guess. Reads 8
// bytes from p.
inline bool HexWordValue(const uint8_t* p, int32_t count, uint32_t& magnitude) {
  constexpr uint64_t kOnes = 0x0101010101010101, kTops = kOnes * 0x80;
  const uint64_t word = LoadWord(p) << (64 - 8 * count);
  const uint64_t lanes = kTops << (64 - 8 * count);  // the top bit of each digit's byte
  const HexLanes kinds = HexLanesOf(word);
  const bool valid = ((word & kTops) == 0) & (((kinds.digits | kinds.letters) & lanes) == lanes);
  uint64_t v = HexByteValues(word);
  v = (v * (1 + (16 << 8)) >> 8) & 0x00FF00FF00FF00FF;
  v = (v * (1 + (256 << 16)) >> 16) & 0x0000FFFF0000FFFF;
  magnitude = static_cast<uint32_t>(v * (1 + (uint64_t(65536) << 32)) >> 32);
  return valid;
}

// The fast path for the usual hexadecimal field: a minus or not, "$" and one to eight digits
// that end it. Before the eighth the magnitude is below 2^28, so no digit can pass the limit, and
// the value is the magnitude, negated or not, as the reference conversion makes it; any other
// text takes the slow path.
void ParseHexInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                     int16_t& errorPosition) {
  const uint8_t* const chars = line.chars + first;
  const bool negative = chars[0] == '-';
  const uint8_t* const digits = chars + negative + 1;
  const uint8_t* const end = chars + count;
  if (digits != end && end - digits <= 8) {
    uint32_t magnitude = 0;
    bool valid;
    if (digits + 8 <= line.chars + 255) {
      valid = HexWordValue(digits, static_cast<int32_t>(end - digits), magnitude);
    } else {
      const uint8_t* p = digits;
      for (uint8_t digit; p != end && (digit = DigitValue(*p)) != kNotADigit; ++p)
        magnitude = magnitude * 16 + digit;
      valid = p == end;
    }
    if (valid) {
      value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
      errorPosition = 0;
      return;
    }
  }
  return Fields::ParseInteger(line, first, count, value, errorPosition);
}

}  // namespace

void ParseOtherInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                       int16_t& errorPosition) {
  const uint8_t* const chars = line.chars + first;
  const uint8_t* const begin = chars + (count != 0 && chars[0] == '-');
  if (begin != chars + count && *begin == '$') {
    return ParseHexInteger(line, first, count, value, errorPosition);
  }
  return Fields::ParseInteger(line, first, count, value, errorPosition);
}

void ParseOtherReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
                    int16_t& errorPosition) {
  return Fields::ParseReal(line, first, count, value, errorPosition);
}

void ParseRealByIntegerSteps(const CountedString& line, uint8_t first, uint8_t count,
                             uint64_t whole, int16_t scale, Float48& value,
                             int16_t& errorPosition) {
  const bool negative = count != 0 && line.chars[first] == '-';
  // Straight into `value`: a copy through a value of its own would wait for its stores (the
  // slow path, if a step overflows, sets `value` anew).
  if (!Float48ScaleWholeSigned(whole, scale, negative, value)) {
    errorPosition = 0;
    return;
  }
  return Fields::ParseReal(line, first, count, value, errorPosition);
}

void FormatInteger(int32_t value, int16_t width, CountedString& text) {
  text.length = 0;
  AppendInteger(value, width, text);
}

void FormatShortInteger(int16_t value, int16_t width, CountedString& text) {
  if (width < 8 || width > 16) return FormatInteger(value, width, text);
  // The magnitude, at most 32,768, has five digits at most: SplitEightDigits gives three or more
  // zeros ahead of them, which become blanks, and the last of those a minus for a negative value.
  const bool negative = value < 0;
  const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : value;
  const uint64_t digits = SplitEightDigits(magnitude);
  // The zeros ahead of the first digit (the last digit stays, a zero's too): 3 to 7 bytes.
  const int16_t lead = static_cast<int16_t>(__builtin_ctzll(digits | uint64_t(1) << 56) >> 3);
  const uint64_t ahead = (uint64_t(1) << 8 * lead) - 1;
  const uint64_t minus = uint64_t(negative) * (uint64_t(kBlank ^ '-') << (8 * lead - 8));
  const uint64_t word = (((digits + kAsciiZeros) & ~ahead) | (kEightBlanks & ahead)) ^ minus;
  __builtin_memcpy(text.chars, &kEightBlanks, 8);
  __builtin_memcpy(text.chars + 8, &kEightBlanks, 8);
  __builtin_memcpy(text.chars + width - 8, &word, 8);
  text.length = static_cast<uint8_t>(width);
}

void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  text.length = 0;
  AppendReal(value, width, decimals, text);
}

}  // namespace FastFields
