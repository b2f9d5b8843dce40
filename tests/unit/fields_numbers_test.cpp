// The conversions' fixed cases: Float48 layout, parsing and formatting tables (for both variants).
#include <gtest/gtest.h>
#include <stdint.h>

#include <cstring>
#include <string>
#include <vector>

#include "conversion_variants.h"
#include "fields/Float48.h"
#include "fields/Numbers.h"
#include "float48_hex.h"
#include "test_text.h"

namespace {

using Bytes = std::array<uint8_t, 6>;

// Takes the bytes in storage order: byte 0 is the exponent, bytes 1 to 5 the fraction from its
// lowest byte up, and the top bit of byte 5 the sign. Cases can so name bit patterns directly,
// without trusting the parser.
Float48 Real(const Bytes& b) {
  Float48 f;
  for (int i = 0; i < 6; ++i) f.bytes[i] = b[i];
  return f;
}

Float48 FromInteger(int32_t n) {
  Float48 f;
  Fields::Float48FromInteger(n, f);
  return f;
}

int32_t Rounded(const Float48& f) {
  int32_t n;
  Fields::Float48Round(f, n);
  return n;
}

Bytes BytesOf(const Float48& f) {
  Bytes b;
  for (int i = 0; i < 6; ++i) b[i] = f.bytes[i];
  return b;
}

// Comparing this text instead of the arrays makes a failed expectation print both values byte by
// byte. Six pairs and five spaces are 17 characters, 18 with the terminator, so the buffer
// suffices.
std::string Hex(const Bytes& b) {
  char buffer[20];
  snprintf(buffer, sizeof buffer, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
           b[5]);
  return buffer;
}

template <typename V = Conversions<false>>
Bytes Parse(const std::string& text, int16_t& error) {
  Float48 value;
  V::ParseReal(Counted(text), value, error);
  return BytesOf(value);
}

constexpr Bytes kZero = {0, 0, 0, 0, 0, 0};
// An exponent byte of 0x81 (129) stands for 2^0. The significand's leading 1 is implied and not
// stored, which leaves all fraction bits zero.
constexpr Bytes kOne = {0x81, 0, 0, 0, 0, 0};
// This is 3.14159, not a closer pi. 0x82 gives 2^1, and the top byte 0x49 with the implied bit set
// is 0xC9, about 1.57 times 128; 1.57 * 2 is about 3.14.
constexpr Bytes kPi = {0x82, 0xDC, 0x80, 0xCF, 0x0F, 0x49};
// All 39 fraction bits are set and the sign bit is clear, hence 0x7F and not 0xFF in the last
// byte. The value lies just under 2^127, about 1.7014e38.
constexpr Bytes kLargest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
// This is 2^-128, the smallest magnitude above zero, because an exponent byte of 0 already means
// zero.
constexpr Bytes kSmallest = {0x01, 0, 0, 0, 0, 0};

TEST(FieldsFloat48Layout, ExamplesHaveTheirBytes) {
  // For 10 the exponent byte 0x84 gives 2^3, and 0x20 in the last byte adds a quarter to the
  // implied 1: 1.25 * 8. The lowest integer is written as a difference because 2147483648 by
  // itself does not fit a 32-bit int.
  struct Case {
    int32_t integer;
    Bytes bytes;
  } cases[] = {
      {1, kOne},
      {-1, {0x81, 0, 0, 0, 0, 0x80}},
      {10, {0x84, 0, 0, 0, 0, 0x20}},
      {0, kZero},
      {-2147483647 - 1, {0xA0, 0, 0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(c.bytes), Hex(BytesOf(FromInteger(c.integer)))) << c.integer;
  }
  int16_t error;
  EXPECT_EQ(Hex({0x80, 0, 0, 0, 0, 0}), Hex(Parse("0.5", error)));
  EXPECT_EQ(Hex({0x82, 0, 0, 0, 0, 0x20}), Hex(Parse("2.5", error)));
  EXPECT_EQ(Hex(kPi), Hex(Parse("3.14159", error)));
  // 0.1 is 1.6 * 2^-4, so the exponent byte is 129 - 4 = 0x7D. The significand repeats CC without
  // end, and cutting it at 40 bits rounds the lowest byte up to CD.
  EXPECT_EQ(Hex({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}), Hex(Parse("0.1", error)));
}

TEST(FieldsFloat48Layout, AccessorsReadExponentSignAndSignificandAndNegateKeepsZeroPlain) {
  struct Case {
    Bytes bytes;
    int16_t exponent;
    bool negative;
    uint64_t significand;
  } cases[] = {
      {kOne, 0, false, uint64_t(1) << 39},
      {{0x81, 0, 0, 0, 0, 0x80}, 0, true, uint64_t(1) << 39},
      {{0x80, 0, 0, 0, 0, 0}, -1, false, uint64_t(1) << 39},    // 0.5
      {{0x84, 0, 0, 0, 0, 0x20}, 3, false, uint64_t(5) << 37},  // 10
      {kLargest, 126, false, (uint64_t(1) << 40) - 1},
      {kSmallest, -128, false, uint64_t(1) << 39},
  };
  for (const Case& c : cases) {
    const Float48 value = Real(c.bytes);
    EXPECT_FALSE(Fields::Float48IsZero(value)) << Hex(c.bytes);
    EXPECT_EQ(Fields::Float48Exponent(value), c.exponent) << Hex(c.bytes);
    EXPECT_EQ(Fields::Float48IsNegative(value), c.negative) << Hex(c.bytes);
    EXPECT_EQ(Fields::Float48Significand(value), c.significand) << Hex(c.bytes);
    Float48 negated = value;
    Fields::Float48Negate(negated);
    EXPECT_EQ(Fields::Float48IsNegative(negated), !c.negative) << Hex(c.bytes);
    EXPECT_EQ(Rounded(negated), -Rounded(value)) << Hex(c.bytes);
    Fields::Float48Negate(negated);
    EXPECT_EQ(Hex(BytesOf(negated)), Hex(c.bytes));
  }
  Float48 zero = Real(kZero);
  EXPECT_TRUE(Fields::Float48IsZero(zero));
  EXPECT_EQ(Fields::Float48Significand(zero), 0u);
  Fields::Float48Negate(zero);
  EXPECT_EQ(Hex(BytesOf(zero)), Hex(kZero)) << "no negative zero";
}

TEST(FieldsFloat48Layout, ZeroExponentIsZeroWhateverTheOtherBytes) {
  const Float48 dirtyZero = Real({0, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_EQ(0, Rounded(dirtyZero));
  EXPECT_TRUE(Fields::Float48IsZero(dirtyZero));
  Float48 product;
  bool overflow = false;
  Fields::Float48Multiply(dirtyZero, Real(kLargest), product, overflow);
  EXPECT_EQ(Hex(kZero), Hex(BytesOf(product)));
  Float48 sum;
  Fields::Float48Add(dirtyZero, Real(kOne), sum, overflow);
  EXPECT_EQ(Hex(kOne), Hex(BytesOf(sum)));
}

TEST(FieldsFloat48Layout, OverflowAndUnderflowAtTheEdgesOfTheExponent) {
  Float48 r;
  bool overflow = false;
  Fields::Float48Multiply(Real(kLargest), Real({0x82, 0, 0, 0, 0, 0}), r, overflow);
  EXPECT_TRUE(overflow);
  EXPECT_EQ(Hex(kZero), Hex(BytesOf(r)));

  overflow = false;
  Fields::Float48Divide(Real(kSmallest), Real({0x82, 0, 0, 0, 0, 0}), r, overflow);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(Hex(kZero), Hex(BytesOf(r)));

  // Just below the smallest value, but rounding up onto it: a value, not zero.
  Fields::Float48Multiply(Real({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
                          Real({0x80, 0x01, 0, 0, 0, 0}), r, overflow);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(Hex(kSmallest), Hex(BytesOf(r)));

  // The sum of the largest value with its last bit's half rounds past the largest.
  overflow = false;
  Fields::Float48Add(Real(kLargest), Real({0xD7, 0, 0, 0, 0, 0}), r, overflow);
  EXPECT_TRUE(overflow);
  overflow = false;
  Fields::Float48Divide(Real(kOne), Real(kZero), r, overflow);
  EXPECT_TRUE(overflow);
}

TEST(FieldsFloat48Layout, RoundHalvesAwayFromZero) {
  struct Case {
    const char* text;
    int32_t rounded;
  } cases[] = {{"2.5", 3},   {"-2.5", -3}, {"2.4999", 2}, {"0.5", 1},
               {"-0.5", -1}, {"0.49", 0},  {"1e-30", 0},  {"2147483647", 2147483647}};
  for (const Case& c : cases) {
    int16_t error;
    EXPECT_EQ(c.rounded, Rounded(Real(Parse(c.text, error)))) << c.text;
  }
}

template <typename V>
class FieldsParseInteger : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsParseInteger, BothVariants);

TYPED_TEST(FieldsParseInteger, Table) {
  struct Case {
    std::string text;
    int32_t value;
    int16_t error;
  } cases[] = {
      {"1", 1, 0},
      {"   7", 7, 0},
      {"+12", 12, 0},
      {"-0", 0, 0},
      {"$FF", 255, 0},
      {"-$ff", -255, 0},
      {"$ffff", 65535, 0},
      {"$FFFFFFFF", -1, 0},
      {"$80000000", -2147483647 - 1, 0},
      {"$100000000", 0, 10},
      {"32768", 32768, 0},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 11},
      {"-2147483648", -2147483647 - 1, 0},
      {"-2147483649", 0, 12},
      {"3000000000", 0, 10},
      {"99999999999", 0, 10},
      {"12abc", 0, 3},
      {"abc", 0, 1},
      {"", 0, 1},
      {"  ", 0, 3},
      {"-", 0, 2},
      {"$", 0, 2},
      {"$g", 0, 2},
      {"--5", 0, 2},
      {"1 ", 0, 2},
      {"0x10", 0, 2},
      // The 2^28 limit before each digit, in both variants.
      {"268435455", 268435455, 0},
      {"2684354560", 0, 10},
      {"-2684354560", 0, 11},
      {"2684354559", 0, 11},
      {"268435455x", 0, 10},
      {"$FFFFFFF", 268435455, 0},
      {"$10000000", 268435456, 0},
      {"-$80000001", 2147483647, 0},
      {"+$", 0, 3},
      {"+", 0, 2},
      {"\t1", 0, 1},
      {"0000000000000000000042", 42, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 12345;
    int16_t error = 99;
    TypeParam::ParseInteger(Counted(c.text), value, error);
    EXPECT_EQ(c.error, error) << '"' << c.text << '"';
    EXPECT_EQ(c.value, value) << '"' << c.text << '"';
  }
}

template <typename V>
class FieldsParseReal : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsParseReal, BothVariants);

TYPED_TEST(FieldsParseReal, Table) {
  const Bytes hundredOctillion = {0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16};
  struct Case {
    std::string text;
    Bytes value;
    int16_t error;
  } cases[] = {
      {"3.14159", kPi, 0},
      {" 1", kOne, 0},
      {"  -2.5", {0x82, 0, 0, 0, 0, 0xA0}, 0},
      {".5", {0x80, 0, 0, 0, 0, 0}, 0},
      {"5.", {0x83, 0, 0, 0, 0, 0x20}, 0},
      {".", kZero, 0},
      {"-.", kZero, 0},
      {".e5", kZero, 0},
      {"1E2", {0x87, 0, 0, 0, 0, 0x48}, 0},
      {"1.5e+3", {0x8B, 0, 0, 0, 0x80, 0x3B}, 0},
      {"1e05", {0x91, 0, 0, 0, 0x50, 0x43}, 0},
      {"1e$A", {0xA2, 0, 0, 0xF9, 0x02, 0x15}, 0},
      {"314159e-5", kPi, 0},
      {"1e-63", kZero, 0},
      {"0.00000000001e-63", kZero, 0},
      {"0.000000000001e-63", kZero, 19},
      {"0.1e39", hundredOctillion, 0},
      {"0.01e40", hundredOctillion, 0},
      {"1e38", hundredOctillion, 0},
      {"1" + std::string(38, '0'), {0xFF, 0xB6, 0x50, 0x99, 0x76, 0x16}, 0},
      {"1.7e38", {0xFF, 0x67, 0x3C, 0x9E, 0xC9, 0x7F}, 0},
      {"1.8e38", kZero, 7},
      {"2e38", kZero, 5},
      {"1e39", kZero, 5},
      {"1e63", kZero, 5},
      {"1e64", kZero, 5},
      {std::string(39, '9'), kZero, 40},
      {"e5", kZero, 1},
      {"-", kZero, 2},
      {"1e", kZero, 3},
      {"1e+", kZero, 4},
      {"1e$G", kZero, 4},
      {"1e 5", kZero, 3},
      {"1 ", kZero, 2},
      {"12x", kZero, 3},
      {"1.2.3", kZero, 4},
      {"$10", kZero, 1},
      // Further edges of the same rules.
      {"", kZero, 1},
      {"   ", kZero, 4},
      {"-0", kZero, 0},  // no negative zero
      {"-1e-63", kZero, 0},
      {"1e$FFFFFFFF", {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 0},  // the exponent is -1
      {"1e-$1", {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 0},
      {"1e2147483648", kZero, 13},  // beyond 32 bits
      {"1e2684354560", kZero, 12},  // the 2^28 limit before a digit
      {"1e5x", kZero, 4},
      {"1e$1g", kZero, 5},
      {"+.5", {0x80, 0, 0, 0, 0, 0}, 0},
      {"0." + std::string(74, '0'), kZero, 0},  // d = -74
      {"0." + std::string(75, '0'), kZero, 78},
      {"1.5e", kZero, 5},
      {"1\t", kZero, 2},
  };
  for (const Case& c : cases) {
    int16_t error = 99;
    Bytes value = Parse<TypeParam>(c.text, error);
    EXPECT_EQ(c.error, error) << '"' << c.text << '"';
    EXPECT_EQ(Hex(c.value), Hex(value)) << '"' << c.text << '"';
  }
}

TYPED_TEST(FieldsParseReal, SeventeenOctillionLiesJustBelowTheLargest) {
  int16_t error;
  Bytes value = Parse<TypeParam>("1.7e38", error);
  EXPECT_EQ(0, error);
  EXPECT_EQ(0xFF, value[0]);
  EXPECT_LT(value[5], 0x80);
}

template <typename V>
class FieldsFormatReal : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsFormatReal, BothVariants);

TYPED_TEST(FieldsFormatReal, EchoColumnsTable) {
  struct Case {
    std::string text;
    std::string printed;
    int blanks;
  } cases[] = {
      {"3.14159", "3.1416", 4},
      {"0", "0.0000", 4},
      {"-1.5", "-1.5000", 3},
      {"0.1", "0.1000", 4},
      {"0.12345", "0.1235", 4},
      {"0.00005", "0.0001", 4},
      {"-0.00005", "-0.0001", 3},
      {"-0.00015", "-0.0002", 3},
      {"0.00004", "0.0000", 4},
      {"0.000049999", "0.0000", 4},
      {"-0.00001", "-0.0000", 3},
      {"1.00005", "1.0001", 4},
      {"2.00005", "2.0000", 4},
      {"4.00005", "4.0001", 4},
      {"0.99995", "1.0000", 4},
      {"3.999999999999", "4.0000", 4},
      {"12345.6789", "12345.6789", 0},
      {"33333.33333", "33333.3333", 0},
      {"99999.99995", "100000.0000", 0},
      {"999999.99999", "1000000.0000", 0},
      {"1e10", "10000000000.0000", 0},
      {"123456789012", "123456789010.0000", 0},
      {"-12345678901234", "-12345678901000.0000", 0},
      {"1e20", "1" + std::string(20, '0') + ".0000", 0},
      {"1.7e38", "17" + std::string(37, '0') + ".0000", 0},
      {"1e-38", "0.0000", 4},
  };
  for (const Case& c : cases) {
    int16_t error;
    CountedString text;
    TypeParam::FormatReal(Real(Parse<TypeParam>(c.text, error)), 10, 4, text);
    ASSERT_EQ(0, error) << c.text;
    EXPECT_EQ(std::string(c.blanks, ' ') + c.printed, Text(text)) << c.text;
  }
}

TYPED_TEST(FieldsFormatReal, ValuesNoTextGives) {
  const std::pair<Bytes, std::string> cases[] = {
      {kLargest, "17014118346" + std::string(28, '0') + ".0000"},
      {kSmallest, "    0.0000"},
      {{0, 0, 0, 0, 0, 0x80}, "   -0.0000"},
  };
  for (const auto& [bytes, printed] : cases) {
    CountedString text;
    TypeParam::FormatReal(Real(bytes), 10, 4, text);
    EXPECT_EQ(printed, Text(text)) << Hex(bytes);
  }
}

TYPED_TEST(FieldsFormatReal, WidthsAndDecimals) {
  struct Case {
    std::string text;
    int16_t width, decimals;
    std::string printed;
  } cases[] = {
      {"3.14159", 0, 0, "3"},
      {"-1.5", 0, 0, "-2"},
      {"0.5", 0, 0, "1"},
      {"-0.00005", 0, 0, "-0"},
      {"12345.6789", 0, 0, "12346"},
      {"3.14159", 1, 2, "3.14"},
      {"3.14159", -7, 2, "3.14"},
      {"3.14159", -32768, 2, "3.14"},
      {"3.14159", 12, 11, "3.14159000000"},  // 11 significant digits at most
      {"3.14159", 0, 20, "3.14159000000"},   // more than 11 decimals count as 11
      {"0.1", 0, 11, "0.10000000000"},
      {"0.1", 0, 13, "0.10000000000"},
      {"-2.5", 0, -3, "-3"},  // a negative count counts as none
      {"123.456", 3, 1, "123.5"},
      {"9.5", 0, 0, "10"},
      {"0.0000000001234", 0, 11, "0.00000000012"},
      {"0.000000000005", 0, 11, "0.00000000001"},
      {"0.000000000004", 0, 11, "0.00000000000"},
  };
  for (const Case& c : cases) {
    int16_t error;
    CountedString text;
    TypeParam::FormatReal(Real(Parse<TypeParam>(c.text, error)), c.width, c.decimals, text);
    EXPECT_EQ(c.printed, Text(text)) << c.text << " " << c.width << " " << c.decimals;
  }
  CountedString text;
  TypeParam::FormatReal(Real(kOne), 300, 4, text);  // a width beyond any text's capacity
  EXPECT_EQ(std::string(249, ' ') + "1.0000", Text(text));
}

template <typename V>
class FieldsFormatInteger : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsFormatInteger, BothVariants);

TYPED_TEST(FieldsFormatInteger, Table) {
  struct Case {
    int32_t value;
    int16_t width;
    std::string printed;
  } cases[] = {
      {0, 10, "         0"},
      {-5, 10, "        -5"},
      {4464, 10, "      4464"},
      {-13824, 10, "    -13824"},
      {-2147483647 - 1, 10, "-2147483648"},
      {2147483647, 10, "2147483647"},
      {7, 0, "7"},
      {7, -3, "7"},
      {7, -32768, "7"},
      {-7, 1, "-7"},
      {12, 3, " 12"},
  };
  for (const Case& c : cases) {
    CountedString text;
    TypeParam::FormatInteger(c.value, c.width, text);
    EXPECT_EQ(c.printed, Text(text)) << c.value << " in " << c.width;
  }
  CountedString text;
  TypeParam::FormatInteger(1, 32767, text);
  EXPECT_EQ(255, text.length);
  EXPECT_EQ('1', text.chars[254]);
}

// A value whose first digit lies past the last place shows no digit of its own; the host tells
// it from the exponent byte alone, without scaling. Every exponent byte from the smallest to
// 2^20, with the least, a middle and the largest significand, both signs, at every count of
// places and at widths on both sides of the whole-word limit, is printed as the reference prints
// it: the byte at which the first digit reaches the places lies among them for every count.
TEST(FieldsFormatReal, SmallValuesAtEveryPlaceAsTheReferencePrintsThem) {
  for (int exponentByte = 1; exponentByte <= 129 + 20; ++exponentByte) {
    for (const uint64_t fraction : {uint64_t(0), uint64_t(0x4CCCCCCCCD), uint64_t(0x7FFFFFFFFF)}) {
      for (const bool negative : {false, true}) {
        const uint64_t field = fraction | uint64_t(negative) << 39;
        Float48 value;
        value.bytes[0] = static_cast<uint8_t>(exponentByte);
        for (int k = 0; k < 5; ++k) value.bytes[1 + k] = static_cast<uint8_t>(field >> 8 * k);
        for (int16_t places = -1; places <= 12; ++places) {
          for (const int16_t width : {0, 10, 16, 17}) {
            CountedString fast, reference;
            FastFields::FormatReal(value, width, places, fast);
            Fields::FormatReal(value, width, places, reference);
            ASSERT_EQ(Text(reference), Text(fast))
                << "byte " << exponentByte << " fraction " << fraction << " negative " << negative
                << " places " << places << " width " << width;
          }
        }
      }
    }
  }
}

// The host prints a value of eleven or more whole digits (the places all zeros) by a way of its
// own, with the digits' count known: every exponent byte from 2^30 up with the least, a middle,
// the largest and a few other significands, and the values at and one or two units around every
// power of ten from 10^9 on (one unit below rounds up to twelve digits: a carry past the first),
// both signs, at every count of places and at widths on both sides of the whole-word limit, as
// the reference prints them, over a text that held something else before.
TEST(FieldsFormatReal, LargeValuesAtEveryPlaceAsTheReferencePrintsThem) {
  std::vector<Float48> values;
  const auto add = [&](uint8_t exponentByte, uint64_t field) {
    Float48 value;
    value.bytes[0] = exponentByte;
    for (int k = 0; k < 5; ++k) value.bytes[1 + k] = static_cast<uint8_t>(field >> 8 * k);
    values.push_back(value);
  };
  for (int exponentByte = 129 + 30; exponentByte <= 255; ++exponentByte) {
    for (const uint64_t fraction : {uint64_t(0), uint64_t(0x4CCCCCCCCD), uint64_t(0x7FFFFFFFFF),
                                    uint64_t(0x0123456789), uint64_t(0x7EDCBA9876)}) {
      add(static_cast<uint8_t>(exponentByte), fraction);
    }
  }
  for (int power = 9; power <= 38; ++power) {
    int16_t error;
    const Bytes bytes = Parse<Conversions<false>>("1e" + std::to_string(power), error);
    ASSERT_EQ(0, error) << power;
    uint64_t fraction = 0;  // the significand's 39 bits below the leading 1 (not a power of two)
    for (int k = 0; k < 5; ++k) fraction |= uint64_t(bytes[1 + k]) << 8 * k;
    for (const int units : {-2, -1, 0, 1, 2}) add(bytes[0], fraction + units);
  }
  for (Float48 value : values) {
    for (const bool negative : {false, true}) {
      value.bytes[5] = static_cast<uint8_t>((value.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
      for (int16_t places = -1; places <= 12; ++places) {
        for (const int16_t width : {0, 10, 16, 17}) {
          CountedString fast, reference;
          memset(fast.chars, '7', sizeof fast.chars);  // no zeros left by the value before
          FastFields::FormatReal(value, width, places, fast);
          Fields::FormatReal(value, width, places, reference);
          ASSERT_EQ(Text(reference), Text(fast))
              << Hex(BytesOf(value)) << " places " << places << " width " << width;
        }
      }
    }
  }
}

// The host splits a value's digits eight at a time, four and four in the lanes of one word:
// every four-digit group in both halves of the eight (beside its mirror and beside itself), and
// in the words of twelve-digit values, is printed as the reference prints it.
TEST(FieldsFormatReal, EveryFourDigitGroupInEitherHalfAsTheReferencePrintsIt) {
  for (int32_t group = 0; group <= 9999; ++group) {
    char digits[3][48];
    snprintf(digits[0], sizeof digits[0], "%04d.%04d", group, 9999 - group);
    snprintf(digits[1], sizeof digits[1], "%04d.%04d", 9999 - group, group);
    snprintf(digits[2], sizeof digits[2], "%04d%04d.%04d", group, group, group);
    for (const char* text : digits) {
      CountedString field, fast, reference;
      field.length = static_cast<uint8_t>(strlen(text));
      memcpy(field.chars, text, field.length);
      Float48 value;
      int16_t errorPosition = 1;
      Fields::ParseReal(field, value, errorPosition);
      ASSERT_EQ(0, errorPosition) << text;
      for (const int16_t places : {4, 7}) {
        FastFields::FormatReal(value, 10, places, fast);
        Fields::FormatReal(value, 10, places, reference);
        ASSERT_EQ(Text(reference), Text(fast)) << text << " with " << places << " places";
      }
    }
  }
}

// The echo's integer, 16 bits, is printed by the host in one word when the width is 8 to 16
// columns, and as FormatInteger prints it at any other width: every value, both sides of those
// widths, over a text that held something else before.
TEST(FieldsFormatShortInteger, EveryValueAsFormatIntegerPrintsIt) {
  for (const int16_t width : {-1, 0, 5, 6, 7, 8, 10, 15, 16, 17, 255}) {
    for (int32_t value = -32768; value <= 32767; ++value) {
      CountedString fast, reference;
      memset(fast.chars, '7', sizeof fast.chars);
      fast.length = 200;
      FastFields::FormatShortInteger(static_cast<int16_t>(value), width, fast);
      Fields::FormatInteger(value, width, reference);
      ASSERT_EQ(Text(reference), Text(fast)) << value << " in " << width;
    }
  }
}

// The host writes a number in whole words straight behind the text when the width is at most 16
// and the text holds at most 175 bytes, and one real in a single word when all its digits
// (the value times 10^places) fit eight and the places seven; past each limit the text is built
// apart and copied. Both sides of every limit give the same text.
template <typename V>
class FieldsAppend : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsAppend, BothVariants);

TYPED_TEST(FieldsAppend, BothSidesOfTheWholeWordLimits) {
  struct Case {
    std::string text;  // a real, or an integer when decimals < 0
    int16_t width, decimals;
    uint8_t before;  // bytes already in the text
    std::string appended;
  } cases[] = {
      {"3.14159", 16, 4, 0, std::string(10, ' ') + "3.1416"},
      {"3.14159", 17, 4, 0, std::string(11, ' ') + "3.1416"},
      {"-3.14159", 16, 4, 175, std::string(9, ' ') + "-3.1416"},
      {"-3.14159", 10, 4, 176, "   -3.1416"},
      {"3.14159", 17, 4, 176, std::string(11, ' ') + "3.1416"},
      {"0", 24, 4, 0, std::string(18, ' ') + "0.0000"},  // more blanks than two words hold
      {"3.14159", 10, 4, 245, "    3.1416"},
      {"3.14159", 10, 4, 248, " 3.1416"},  // fewer blanks where the text ends
      {"3.14159", 10, 4, 249, "3.1416"},
      {"3.14159", 10, 4, 251, "3.14"},  // and then fewer characters
      {"9999.99994", 10, 4, 0, " 9999.9999"},
      {"9999.99996", 10, 4, 0, "10000.0000"},  // nine digits: more than a word
      {"-9999.99996", 10, 4, 0, "-10000.0000"},
      {"0.99995", 0, 4, 0, "1.0000"},
      {"0.12345678", 0, 7, 0, "0.1234568"},
      {"0.12345678", 0, 8, 0, "0.12345678"},
      {"9.87654321", 16, 8, 0, std::string(6, ' ') + "9.87654321"},
      {"9.87654321", 16, 11, 0, "   9.87654321000"},
      {"123456.789", 0, 0, 0, "123457"},
      {"1e11", 0, 4, 0, "100000000000.0000"},
      {"-1.7e38", 16, 4, 0, "-17" + std::string(37, '0') + ".0000"},
      {"9", 16, -1, 0, std::string(15, ' ') + "9"},
      {"10", 17, -1, 0, std::string(15, ' ') + "10"},
      {"-99", 10, -1, 175, "       -99"},
      {"100", 10, -1, 176, "       100"},
      {"999999999", 10, -1, 0, " 999999999"},
      {"-1000000000", 10, -1, 0, "-1000000000"},
      {"0", 1, -1, 0, "0"},
      {"7", 24, -1, 0, std::string(23, ' ') + "7"},
      {"-2147483648", 16, -1, 0, "     -2147483648"},
      {"2147483647", 10, -1, 250, "21474"},
  };
  for (const Case& c : cases) {
    CountedString text;
    text.length = c.before;
    for (int k = 0; k < c.before; ++k) text.chars[k] = 'x';
    int16_t error;
    if (c.decimals < 0) {
      int32_t value;
      TypeParam::ParseInteger(Counted(c.text), value, error);
      TypeParam::AppendInteger(value, c.width, text);
    } else {
      TypeParam::AppendReal(Real(Parse<TypeParam>(c.text, error)), c.width, c.decimals, text);
    }
    ASSERT_EQ(0, error) << c.text;
    EXPECT_EQ(std::string(c.before, 'x') + c.appended, Text(text))
        << c.text << " width " << c.width << " decimals " << c.decimals << " after "
        << int(c.before);
  }
}

}  // namespace
