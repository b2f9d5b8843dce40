// What the benchmark's files share: the inputs (the mixed texts, the shapes, the echo's lines),
// the loop that times a conversion over them, and the echo of a peer, written once for every peer
// as a C++ user would write it with that peer's conversions. Each peer of a package of its own
// (fast_float, {fmt}, double-conversion) is a file of its own, built where the package is.
#pragma once

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "common/CountedString.h"
#include "echo/EchoStream.h"
#include "fields/Float48.h"
#include "fields/Numbers.h"

namespace Bench {

constexpr int kInputs = 10000;

struct Inputs {
  std::vector<std::string> texts;
  std::vector<CountedString> counted;
  std::vector<Float48> reals;
  std::vector<double> doubles;
  // Decimal integers of 1 to 10 digits, a quarter of them negative, all within 32 bits.
  std::vector<std::string> integerTexts;
  std::vector<CountedString> countedIntegers;
  std::vector<int32_t> integers;
};

inline CountedString CountedOf(const std::string& t) {
  CountedString c{};
  c.length = static_cast<uint8_t>(t.size());
  for (size_t k = 0; k < t.size(); ++k) c.chars[k] = static_cast<uint8_t>(t[k]);
  return c;
}

inline const Inputs& TheInputs() {
  static const Inputs inputs = [] {
    Inputs in;
    std::mt19937 rng(1);
    for (int i = 0; i < kInputs; ++i) {
      const int digits = 1 + static_cast<int>(rng() % 12);
      std::string mantissa(1, static_cast<char>('1' + rng() % 9));
      for (int d = 1; d < digits; ++d) mantissa += static_cast<char>('0' + rng() % 10);
      // Decimal exponent of the first digit: -38..37, so every value lies within the range.
      const int exponent = static_cast<int>(rng() % 76) - 38;
      std::string text;
      const int form = static_cast<int>(rng() % 3);
      if (form == 0 && exponent >= -digits && exponent < 0) {
        text = "0." + std::string(-exponent - 1, '0') + mantissa;  // 0.000ddd
      } else if (form == 1 && exponent >= digits - 1 && exponent < 16) {
        text = mantissa + std::string(exponent - digits + 1, '0');  // ddd000
      } else {
        text = mantissa.substr(0, 1) + (digits > 1 ? "." + mantissa.substr(1) : "") + "e" +
               std::to_string(exponent);
      }
      in.texts.push_back(text);
    }
    for (const std::string& t : in.texts) {
      const CountedString c = CountedOf(t);
      in.counted.push_back(c);
      Float48 value;
      int16_t error;
      Fields::ParseReal(c, value, error);
      if (error != 0) abort();
      in.reals.push_back(value);
      in.doubles.push_back(strtod(t.c_str(), nullptr));
    }
    for (int i = 0; i < kInputs; ++i) {
      const int digits = 1 + static_cast<int>(rng() % 10);
      int64_t magnitude = 1 + rng() % 9;
      for (int d = 1; d < digits; ++d) magnitude = magnitude * 10 + rng() % 10;
      if (magnitude > INT32_MAX) magnitude /= 10;
      const int32_t value = static_cast<int32_t>(rng() % 4 == 0 ? -magnitude : magnitude);
      in.integers.push_back(value);
      in.integerTexts.push_back(std::to_string(value));
      in.countedIntegers.push_back(CountedOf(in.integerTexts.back()));
    }
    return in;
  }();
  return inputs;
}

// Runs `convert` on every item of `items` in each of the benchmark's iterations. The conversions
// are lambdas, so that each is inlined into its loop as the peers' header templates are.
template <typename Items, typename Convert>
void EachItem(benchmark::State& state, const Items& items, Convert convert) {
  for (auto _ : state) {
    for (const auto& item : items) convert(item);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}

// Right-aligned in `width` columns, as FormatInteger and FormatReal give it: the digits by
// to_chars, moved behind the blanks.
inline size_t PadTo(char* text, size_t length, size_t width) {
  if (length >= width) return length;
  memmove(text + width - length, text, length);
  memset(text, ' ', width - length);
  return width;
}

// The same pairs by the shape of the input, to see where each side wins: 10,000 texts of one
// shape each, and FormatReal/to_chars on the values they give.
//   0: d.dddd, 1 to 6 digits in all, no exponent (the echo's typical real)
//   1: twelve digits with an exponent, d.ddddddddddde-12
//   2: a whole number of 1 to 6 digits
//   3: 0.000ddd, a small fraction written out
//   4: values of 10^10 to 10^37 (printing: long integer parts)
struct Shaped {
  std::vector<CountedString> counted;
  std::vector<Float48> reals;
  std::vector<double> doubles;
};

inline const Shaped& ShapedInputs(int shape) {
  static Shaped shapes[5];
  static bool made[5] = {};
  if (!made[shape]) {
    std::mt19937 rng(100 + shape);
    auto digits = [&](int n) {
      std::string d(1, static_cast<char>('1' + rng() % 9));
      for (int i = 1; i < n; ++i) d += static_cast<char>('0' + rng() % 10);
      return d;
    };
    for (int i = 0; i < kInputs; ++i) {
      std::string t;
      switch (shape) {
        case 0: {
          const int n = 1 + static_cast<int>(rng() % 6), before = 1 + static_cast<int>(rng() % n);
          t = digits(n);
          if (before < n) t.insert(static_cast<size_t>(before), ".");
          break;
        }
        case 1:
          t = digits(12);
          t = t.substr(0, 1) + "." + t.substr(1) + "e" +
              std::to_string(static_cast<int>(rng() % 60) - 30);
          break;
        case 2:
          t = digits(1 + static_cast<int>(rng() % 6));
          break;
        case 3:
          t = "0." + std::string(rng() % 5, '0') + digits(1 + static_cast<int>(rng() % 4));
          break;
        default: {
          const int n = 1 + static_cast<int>(rng() % 8);
          t = digits(n) + "e" + std::to_string(10 + static_cast<int>(rng() % (28 - n)));
          break;
        }
      }
      const CountedString c = CountedOf(t);
      Float48 value;
      int16_t error;
      Fields::ParseReal(c, value, error);
      if (error != 0) abort();
      shapes[shape].counted.push_back(c);
      shapes[shape].reals.push_back(value);
      shapes[shape].doubles.push_back(strtod(t.c_str(), nullptr));
    }
    made[shape] = true;
  }
  return shapes[shape];
}

inline const Shaped& TheShape(const benchmark::State& state) {
  return ShapedInputs(static_cast<int>(state.range(0)));
}

// Integers by shape, 10,000 each, all within 32 bits:
//   0: 1 to 3 digits   1: 4 to 6 digits   2: 7 to 10 digits   3: 1 to 10 digits, all negative
inline const std::vector<CountedString>& IntegerShape(int shape) {
  static std::vector<CountedString> shapes[4];
  if (shapes[shape].empty()) {
    std::mt19937 rng(200 + shape);
    const int least[4] = {1, 4, 7, 1}, most[4] = {3, 6, 10, 10};
    for (int i = 0; i < kInputs; ++i) {
      const int digits = least[shape] + static_cast<int>(rng() % (most[shape] - least[shape] + 1));
      int64_t magnitude = 1 + rng() % 9;
      for (int d = 1; d < digits; ++d) magnitude = magnitude * 10 + rng() % 10;
      if (magnitude > INT32_MAX) magnitude /= 10;
      shapes[shape].push_back(CountedOf((shape == 3 ? "-" : "") + std::to_string(magnitude)));
    }
  }
  return shapes[shape];
}

// 300,000 lines as a user types them: a word, an integer (decimal, sometimes hexadecimal, some
// beyond 16 bits) and a real (plain, with decimals, with an exponent), separated by blanks or
// commas; now and then a field left out or not a number.
constexpr int kEchoLines = 300000;

// One of the number texts below, of the kinds first .. first + kinds - 1: 0 to 2 are integers,
// 3 to 6 reals, 7 not a number.
inline std::string RandomNumber(std::mt19937& rng, unsigned first = 0, unsigned kinds = 8) {
  auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  const char* sign = (rng() % 4 == 0) ? "-" : "";
  switch (first + rng() % kinds) {
    case 0:
      return sign + std::to_string(rng() % 40000);
    case 1:
      return std::to_string(static_cast<int>(rng() % 110000) - 40000);
    case 2: {
      char hex[16];
      snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(rng() % 0x10000));
      return hex;
    }
    case 3:
      return sign + digits(1 + rng() % 6) + "." + digits(1 + rng() % 6);
    case 4:
      return digits(1 + rng() % 3) + "." + digits(rng() % 10);
    case 5:
      return sign + digits(1) + "." + digits(rng() % 8) + "e" + std::to_string(rng() % 20);
    case 6:
      return digits(1 + rng() % 4) + "e-" + std::to_string(1 + rng() % 9);
    default:
      return (rng() % 2) ? "x1" : "1.2.3";
  }
}

inline const std::string& EchoInput() {
  static const std::string text = [] {
    std::mt19937 rng(20240611);
    std::string t;
    const char* separators[] = {" ", " ", ",", "  ", " , "};
    for (int i = 0; i < kEchoLines; ++i) {
      t += "w" + std::to_string(i % 1000);
      const int fields = (rng() % 16 == 0) ? 1 : 2;
      for (int f = 0; f < fields; ++f) t += separators[rng() % 5] + RandomNumber(rng);
      t += '\n';
    }
    return t;
  }();
  return text;
}

// 300,000 lines that each bring a new integer and a new real, both valid: no line carries a
// number over from the one before, so every number is parsed and printed anew on both sides.
inline const std::string& FreshEchoInput() {
  static const std::string text = [] {
    std::mt19937 rng(20261224);
    std::string t;
    const char* separators[] = {" ", " ", ",", "  ", " , "};
    for (int i = 0; i < kEchoLines; ++i) {
      t += "w" + std::to_string(i % 1000);
      t += separators[rng() % 5] + RandomNumber(rng, 0, 3);
      t += separators[rng() % 5] + RandomNumber(rng, 3, 4);
      t += '\n';
    }
    return t;
  }();
  return text;
}

// 300,000 lines that each bring a new integer and a new real of twelve significant digits with
// an exponent (d.ddddddddddde±dd, within the Float48 range): the real's hardest usual shape.
inline const std::string& FreshExponentEchoInput() {
  static const std::string text = [] {
    std::mt19937 rng(20270102);
    std::string t;
    for (int i = 0; i < kEchoLines; ++i) {
      t += "w" + std::to_string(i % 1000) + " " + RandomNumber(rng, 0, 3) + " ";
      t += static_cast<char>('1' + rng() % 9);
      t += '.';
      for (int d = 0; d < 11; ++d) t += static_cast<char>('0' + rng() % 10);
      const int exponent = static_cast<int>(rng() % 61) - 30;
      t += "e" + std::to_string(exponent) + "\n";
    }
    return t;
  }();
  return text;
}

// The next field of a line as a range of it: blanks skipped, then up to a blank or a comma (a
// comma behind it is taken with it); false when the line is used up.
inline bool FieldRange(const CountedString& line, size_t& at, const char*& field, size_t& length) {
  while (at < line.length && line.chars[at] == ' ') ++at;
  if (at >= line.length) return false;
  const size_t start = at;
  while (at < line.length && line.chars[at] != ' ' && line.chars[at] != ',') ++at;
  field = reinterpret_cast<const char*>(line.chars + start);
  length = at - start;
  if (at < line.length && line.chars[at] == ',') ++at;
  return true;
}

// The echo as a C++ user would write it with a peer's conversions: fields as ranges of the line,
// no copies; the integer by std::from_chars (base 16 after '$', low 16 bits kept), the real by
// Peer::ParseReal(field, length, value) (false: not wholly a real), both columns by
// Peer::FormatColumns(integer, real, out), which returns their length, straight into the output.
// A field that is not wholly a number gives 0, a missing one keeps the number before.
template <typename Peer>
struct PeerEcho {
  int16_t intValue = 0;
  double realValue = 0;

  void operator()(const CountedString& line, Echo::EchoOutput& output) {
    const char* field;
    size_t at = 0;
    size_t length = 0;
    if (FieldRange(line, at, field, length)) {
      output.Append(reinterpret_cast<const uint8_t*>(field), length);
      if (FieldRange(line, at, field, length)) {
        const bool hex = length > 0 && field[0] == '$';
        int32_t value = 0;
        const std::from_chars_result r =
            std::from_chars(field + hex, field + length, value, hex ? 16 : 10);
        intValue = r.ec == std::errc() && r.ptr == field + length ? static_cast<int16_t>(value) : 0;
        if (FieldRange(line, at, field, length)) {
          double real = 0;
          realValue = Peer::ParseReal(field, length, real) ? real : 0;
        }
      }
    }
    char numbers[400];
    size_t n = Peer::FormatColumns(intValue, realValue, numbers);
    numbers[n++] = '\n';
    output.Append(reinterpret_cast<const uint8_t*>(numbers), n);
  }
};

// The standard library's peer: from_chars, and to_chars padded to 10 columns.
struct CharconvPeer {
  static bool ParseReal(const char* field, size_t length, double& value) {
    const std::from_chars_result d = std::from_chars(field, field + length, value);
    return d.ec == std::errc() && d.ptr == field + length;
  }
  static size_t FormatColumns(int16_t integer, double real, char* out) {
    const std::to_chars_result i = std::to_chars(out, out + 16, integer);
    size_t n = PadTo(out, static_cast<size_t>(i.ptr - out), 10);
    const std::to_chars_result d =
        std::to_chars(out + n, out + 380, real, std::chars_format::fixed, 4);
    return n + PadTo(out + n, static_cast<size_t>(d.ptr - (out + n)), 10);
  }
};

template <typename LineEcho, const std::string& (*Input)() = EchoInput>
void EchoBenchmark(benchmark::State& state) {
  const std::string& text = Input();
  for (auto _ : state) {
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    FILE* out = fopen("/dev/null", "w");
    if (in == nullptr || out == nullptr) abort();
    LineEcho echo;
    if (!Echo::EchoLines(in, out, echo)) abort();
    fclose(in);
    fclose(out);
  }
  state.SetItemsProcessed(state.iterations() * kEchoLines);
}

}  // namespace Bench
