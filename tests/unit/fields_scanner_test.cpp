// The field scanner: fields, separators, the scan position and the values it leaves.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "conversion_variants.h"
#include "fastfields/FieldScanner.h"
#include "fields/FieldScanner.h"
#include "fields/Numbers.h"
#include "float48_hex.h"
#include "test_text.h"

namespace {

Float48 RealOf(const char* text) {
  Float48 value;
  int16_t error;
  Fields::ParseReal(Counted(text), value, error);
  return value;
}

constexpr const char* kNotScanned = nullptr;

// One line scanned as the echo loop does, from integer 0 and real 0.0.
struct Scan {
  std::string line;
  std::string word;
  int16_t posAfterWord;
  int16_t intValue;
  int16_t posAfterInt;  // 0 with intScanned false: not scanned
  bool intScanned;
  const char* realValue;  // the real as a text, or kNotScanned
  int16_t posAfterReal;
};

template <typename V>
class FieldsScanner : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsScanner, BothVariants);

TYPED_TEST(FieldsScanner, EchoLoopScansOfTheTable) {
  const Scan cases[] = {
      {"1,2,3", "1", 3, 2, 5, true, "3", 6},
      {"a , b", "a", 2, 0, 4, true, "0", -6},
      {"a,,3", "a", 3, 0, 4, true, "3", 5},
      {"  ", "", 0, 0, 0, false, kNotScanned, 0},
      {"", "", 0, 0, 0, false, kNotScanned, 0},
      {"x 12abc 3", "x", 2, 0, -8, true, kNotScanned, 0},
      {"abc 12 3.5", "abc", 4, 12, 7, true, "3.5", 11},
      {"abc", "abc", 4, 0, 0, true, kNotScanned, 0},
      {"abc,", "abc", 5, 0, 0, true, kNotScanned, 0},
      {",5,2.5", "", 2, 5, 4, true, "2.5", 7},
      {"w  ,  7 , 8", "w", 2, 0, 5, true, "7", 8},
      {"w 1,2", "w", 2, 1, 5, true, "2", 6},
      {"w 1 2 3", "w", 2, 1, 4, true, "2", 6},
      {"w 70000 1e3", "w", 2, 4464, 8, true, "1000", 12},
      {"w $FFFF 1", "w", 2, -1, 8, true, "1", 10},
      {"w 3000000000 1", "w", 2, 0, -13, true, kNotScanned, 0},
      {"w 1 .", "w", 2, 1, 4, true, "0", 6},
      {"w 1 1e39", "w", 2, 1, 4, true, "0", -9},
      // Further edges.
      {"   abc", "abc", 7, 0, 0, true, kNotScanned, 0},
      {"1 ,2", "1", 2, 0, 4, true, "2", 5},
      {"a\tb 5", "a\tb", 4, 5, 6, true, "0", 0},
      {"w 1\t2 3", "w", 2, 0, -6, true, kNotScanned, 0},
      {"w 32768 -40000", "w", 2, -32768, 8, true, "-40000", 15},
      {"w -40000 65536", "w", 2, 25536, 9, true, "65536", 15},
      {"w 65536", "w", 2, 0, 8, true, "0", 0},
  };
  for (const Scan& c : cases) {
    SCOPED_TRACE('"' + c.line + '"');
    const CountedString line = Counted(c.line);
    CountedString word;
    int16_t pos = 1;
    TypeParam::NextField(line, word, pos);
    EXPECT_EQ(c.word, Text(word));
    EXPECT_EQ(c.posAfterWord, pos);
    ASSERT_EQ(c.intScanned, pos > 0);
    if (pos <= 0) continue;
    int16_t intValue = 0;
    TypeParam::GetIntField(line, intValue, pos);
    EXPECT_EQ(c.intValue, intValue);
    EXPECT_EQ(c.posAfterInt, pos);
    ASSERT_EQ(c.realValue != kNotScanned, pos > 0);
    if (pos <= 0) continue;
    Float48 realValue = {};
    TypeParam::GetRealField(line, realValue, pos);
    EXPECT_EQ(Hex(RealOf(c.realValue)), Hex(realValue));
    EXPECT_EQ(c.posAfterReal, pos);
    EXPECT_EQ(c.line, Text(line));
  }
}

TYPED_TEST(FieldsScanner, EmptyFieldsAndTheEndLeaveValuesAlone) {
  const CountedString line = Counted("a,,,");
  int16_t value = 77;
  Float48 real = RealOf("2.5");
  int16_t pos = 3;
  TypeParam::GetIntField(line, value, pos);
  EXPECT_EQ(77, value);
  EXPECT_EQ(4, pos);
  TypeParam::GetRealField(line, real, pos);
  EXPECT_EQ(Hex(RealOf("2.5")), Hex(real));
  EXPECT_EQ(5, pos);
  TypeParam::GetRealField(line, real, pos);  // the end of the line
  EXPECT_EQ(Hex(RealOf("2.5")), Hex(real));
  EXPECT_EQ(0, pos);
}

TYPED_TEST(FieldsScanner, FieldAtTheEndOfAFullLine) {
  const CountedString line = Counted("a " + std::string(253, '7'));
  CountedString word;
  int16_t pos = 1;
  TypeParam::NextField(line, word, pos);
  TypeParam::NextField(line, word, pos);
  EXPECT_EQ(253, word.length);
  EXPECT_EQ(256, pos);
  TypeParam::NextField(line, word, pos);
  EXPECT_EQ(0, word.length);
  EXPECT_EQ(0, pos);

  // A 255-byte field is a word in full.
  const CountedString full = Counted(std::string(255, 'z'));
  pos = 1;
  TypeParam::NextField(full, word, pos);
  EXPECT_EQ(255, word.length);
  EXPECT_EQ(256, pos);
}

TYPED_TEST(FieldsScanner, InvalidNumberFieldsStoreZeroAndNegatePosition) {
  const CountedString line = Counted("12x,3.5.5");
  int16_t value = 9;
  int16_t pos = 1;
  TypeParam::GetIntField(line, value, pos);
  EXPECT_EQ(0, value);
  EXPECT_EQ(-5, pos);  // behind the comma taken with the field
  Float48 real = RealOf("1");
  pos = 5;
  TypeParam::GetRealField(line, real, pos);
  EXPECT_EQ(Hex(RealOf("0")), Hex(real));
  EXPECT_EQ(-10, pos);
}

TYPED_TEST(FieldsScanner, TheLineMayAlsoBeTheWord) {
  CountedString line = Counted("  first,second");
  int16_t pos = 1;
  TypeParam::NextField(line, line, pos);
  EXPECT_EQ("first", Text(line));
  EXPECT_EQ(9, pos);
}

// What FindField must give from a position of 1 to the line's length + 1, by the rules read
// byte by byte: blanks skipped, the end of the line, a comma where the field should begin,
// the field up to a blank, a comma or the end, and a comma behind it taken with it.
struct Found {
  bool found;
  int16_t pos;
  int16_t start;
  int16_t count;
  bool operator==(const Found&) const = default;
};

Found ByTheRules(const std::string& line, int16_t pos) {
  const int16_t length = static_cast<int16_t>(line.size());
  int16_t p = static_cast<int16_t>(pos - 1);
  while (p < length && line[p] == ' ') ++p;
  if (p == length) return {false, 0, length, -1};
  int16_t end = p;
  while (end < length && line[end] != ' ' && line[end] != ',') ++end;
  const bool comma = end < length && line[end] == ',';
  return {true, static_cast<int16_t>(end + 1 + comma), p, static_cast<int16_t>(end - p)};
}

// The host's scanner finds a field from bit masks of a 32-byte window: of the whole line when
// it is shorter than 32 bytes, of the rest from pos when that is shorter and starts at most 224
// bytes in; byte by byte otherwise. Lines of every length, with fields, blanks and commas ending
// on both sides of those limits (lines of up to 40 bytes, and of 215 and more), and blanks and
// commas stored past the line's end (which are none of its own), from every position.
TYPED_TEST(FieldsScanner, FieldsAroundTheWindowsLimitsAsTheRulesGive) {
  const char* const patterns[] = {"a",  " ",     ",",         "ab ",     "a,",
                                  " ,", "a  ,b", "abc, ,d  ", "1234567 "};
  int checked = 0;
  for (int length = 0; length <= 255; length = length == 40 ? 215 : length + 1) {
    for (const char* pattern : patterns) {
      for (size_t shift = 0; shift < strlen(pattern); ++shift) {
        std::string text;
        for (size_t k = 0; text.size() < static_cast<size_t>(length); ++k) {
          text += pattern[(k + shift) % strlen(pattern)];
        }
        CountedString line = Counted(text);
        for (int k = length; k < 255; ++k) line.chars[k] = k % 2 ? ' ' : ',';
        for (int16_t pos = 1; pos <= length + 1; ++pos) {
          Found got = {false, pos, -1, -1};
          got.found = TypeParam::FindField(line, got.pos, got.start, got.count);
          const Found expected = ByTheRules(text, pos);
          if (!(got == expected)) {
            FAIL() << '"' << text << "\" from " << pos << ": found " << got.found << ", pos "
                   << got.pos << ", start " << got.start << ", count " << got.count << "; expected "
                   << expected.found << ", " << expected.pos << ", " << expected.start << ", "
                   << expected.count;
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

TYPED_TEST(FieldsScanner, PositionBelowOneGivesAnEmptyFieldAndStays) {
  const CountedString line = Counted("abc 1");
  CountedString word = Counted("old");
  for (int16_t start : {0, -4}) {
    int16_t pos = start;
    TypeParam::NextField(line, word, pos);
    EXPECT_EQ("", Text(word));
    EXPECT_EQ(start, pos);
    int16_t value = 5;
    TypeParam::GetIntField(line, value, pos);
    EXPECT_EQ(5, value);
    EXPECT_EQ(start, pos);
  }
}

// The host's scan of a mapped line (its blanks and commas found once for all its fields) against
// fields/'s scanner, field by field as the echo takes them and from every position: every line of
// up to seven bytes of blanks, commas, digits, signs, "$" and points (which make words, empty
// fields, numbers, numbers that are not, and commas in every place), and random lines around the
// 32-byte window the map holds, with blanks and commas stored past the line's end.
TEST(FastFieldsMappedLine, ScansEveryShortLineAsTheReference) {
  const auto check = [](const std::string& text, uint8_t behind) {
    CountedString line = Counted(text);
    for (size_t k = text.size(); k < 255; ++k) line.chars[k] = behind;
    const FastFields::MappedLine map = FastFields::MapLine(line);
    for (int16_t from = -1; from <= static_cast<int16_t>(text.size()) + 2; ++from) {
      int16_t pos = from, wantPos = from, start = -1, count = -1, wantStart = -1, wantCount = -1;
      const bool found = FastFields::FindMappedField(map, pos, start, count);
      const bool wantFound = Fields::FindField(line, wantPos, wantStart, wantCount);
      ASSERT_EQ(wantFound, found) << '"' << text << "\" from " << from;
      ASSERT_EQ(wantPos, pos) << '"' << text << "\" from " << from;
      ASSERT_EQ(wantStart, start) << '"' << text << "\" from " << from;
      if (found) {
        ASSERT_EQ(wantCount, count) << '"' << text << "\" from " << from;
      }
    }
    // The echo's three fields, the numbers starting from values a scan must leave alone.
    int16_t pos = 1, wantPos = 1, start = 0, count = 0, wantStart = 0, wantCount = 0;
    FastFields::FindMappedField(map, pos, start, count);
    Fields::FindField(line, wantPos, wantStart, wantCount);
    int16_t integer = 777, wantInteger = 777;
    if (pos > 0) FastFields::GetMappedIntField(map, integer, pos);
    if (wantPos > 0) Fields::GetIntField(line, wantInteger, wantPos);
    ASSERT_EQ(wantInteger, integer) << '"' << text << '"';
    ASSERT_EQ(wantPos, pos) << '"' << text << '"';
    Float48 real = RealOf("9.5"), wantReal = real;
    if (pos > 0) FastFields::GetMappedRealField(map, real, pos);
    if (wantPos > 0) Fields::GetRealField(line, wantReal, wantPos);
    ASSERT_EQ(Hex(wantReal), Hex(real)) << '"' << text << '"';
    ASSERT_EQ(wantPos, pos) << '"' << text << '"';
  };
  const std::string symbols = " ,1-$.";
  for (size_t length = 0; length <= 7; ++length) {
    std::vector<size_t> digit(length, 0);
    for (bool more = true; more;) {
      std::string text;
      for (size_t d : digit) text += symbols[d];
      ASSERT_NO_FATAL_FAILURE(check(text, ' '));
      more = false;
      for (size_t k = 0; k < length && !more; ++k) {
        more = ++digit[k] < symbols.size();
        if (!more) digit[k] = 0;
      }
    }
  }
  std::mt19937 rng(26);
  const std::string bytes = " , ,0123456789-$.eAx";
  for (int i = 0; i < 20000; ++i) {
    std::string text(28 + rng() % 8, ' ');
    for (char& c : text) c = bytes[rng() % bytes.size()];
    ASSERT_NO_FATAL_FAILURE(check(text, i % 2 ? ' ' : ','));
  }
}

}  // namespace
