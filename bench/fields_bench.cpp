// The conversions against the standard peers a C++ user would pick, on the same inputs:
// ParseReal against std::from_chars (double) and strtod, FormatReal(…, 10, 4) against
// std::to_chars (fixed, 4) padded to 10 columns and snprintf("%10.4f"), on the same 10,000
// texts (1 to 12 significant digits, decimal exponents over the whole Float48 range);
// ParseInteger and FormatInteger(…, 10) against std::from_chars and std::to_chars (padded) on
// 10,000 decimal integers. And fieldecho's whole echo against the same echo written with
// from_chars/to_chars and with strtol/strtod/snprintf, on the same 300,000 generated lines, all
// through the same buffered reading and writing.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "BenchInputs.h"
#include "echo/EchoStream.h"
#include "fastfields/FieldScanner.h"
#include "fastfields/Numbers.h"
#include "fields/Numbers.h"

namespace {

using namespace Bench;

// fieldecho's echo line, made with the host's fast paths.
using FastEchoLine =
    Echo::EchoLineOf<FastFields::FindMappedField, FastFields::GetMappedIntField,
                     FastFields::GetMappedRealField, FastFields::FormatShortInteger,
                     FastFields::FormatReal, FastFields::MapLine>;

// fieldecho's echo with nothing converted: the same reading, fields and output, the number fields
// found and passed over and both columns the same every line (the integer's made as a 0 is).
// What fieldecho spends beyond this is its conversions.
void PassIntField(const FastFields::MappedLine& map, int16_t&, int16_t& pos) {
  int16_t start, count;
  FastFields::FindMappedField(map, pos, start, count);
}
void PassRealField(const FastFields::MappedLine& map, Float48&, int16_t& pos) {
  int16_t start, count;
  FastFields::FindMappedField(map, pos, start, count);
}
void ZeroColumn(int16_t, int16_t width, CountedString& text) {
  memcpy(text.chars, "                0", 17);
  memmove(text.chars, text.chars + 17 - width, static_cast<size_t>(width));
  text.length = static_cast<uint8_t>(width);
}
using UnconvertedEchoLine =
    Echo::EchoLineOf<FastFields::FindMappedField, PassIntField, PassRealField, ZeroColumn,
                     FastFields::FormatReal, FastFields::MapLine>;

const auto kParseReal = [](const CountedString& c) {
  Float48 value;
  int16_t error;
  FastFields::ParseReal(c, value, error);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(error);
};

// The very bytes ParseReal reads, where it reads them.
const auto kFromCharsDouble = [](const CountedString& c) {
  const char* text = reinterpret_cast<const char*>(c.chars);
  double value;
  const std::from_chars_result r = std::from_chars(text, text + c.length, value);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(r);
};

const auto kStrtod = [](const std::string& t) {
  double value = strtod(t.c_str(), nullptr);
  benchmark::DoNotOptimize(value);
};

const auto kFormatReal = [](const Float48& v) {
  CountedString text;
  FastFields::FormatReal(v, 10, 4, text);
  benchmark::DoNotOptimize(text);
};

const auto kToCharsFixed4 = [](double v) {
  char text[64];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 4);
  size_t n = PadTo(text, static_cast<size_t>(r.ptr - text), 10);
  benchmark::DoNotOptimize(n);
  benchmark::DoNotOptimize(text);
};

const auto kSnprintf = [](double v) {
  char text[64];
  int n = snprintf(text, sizeof text, "%10.4f", v);
  benchmark::DoNotOptimize(n);
  benchmark::DoNotOptimize(text);
};

const auto kParseInteger = [](const CountedString& c) {
  int32_t value;
  int16_t error;
  FastFields::ParseInteger(c, value, error);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(error);
};

const auto kFromCharsInt = [](const CountedString& c) {
  const char* text = reinterpret_cast<const char*>(c.chars);
  int32_t value;
  const std::from_chars_result r = std::from_chars(text, text + c.length, value);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(r);
};

const auto kFormatInteger = [](int32_t v) {
  CountedString text;
  FastFields::FormatInteger(v, 10, text);
  benchmark::DoNotOptimize(text);
};

const auto kToCharsInt = [](int32_t v) {
  char text[16];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  size_t n = PadTo(text, static_cast<size_t>(r.ptr - text), 10);
  benchmark::DoNotOptimize(n);
  benchmark::DoNotOptimize(text);
};

void BM_ParseReal(benchmark::State& state) { EachItem(state, TheInputs().counted, kParseReal); }
BENCHMARK(BM_ParseReal);

void BM_Strtod(benchmark::State& state) { EachItem(state, TheInputs().texts, kStrtod); }
BENCHMARK(BM_Strtod);

void BM_FromCharsDouble(benchmark::State& state) {
  EachItem(state, TheInputs().counted, kFromCharsDouble);
}
BENCHMARK(BM_FromCharsDouble);

void BM_FormatReal(benchmark::State& state) { EachItem(state, TheInputs().reals, kFormatReal); }
BENCHMARK(BM_FormatReal);

void BM_Snprintf(benchmark::State& state) { EachItem(state, TheInputs().doubles, kSnprintf); }
BENCHMARK(BM_Snprintf);

void BM_ToCharsFixed4(benchmark::State& state) {
  EachItem(state, TheInputs().doubles, kToCharsFixed4);
}
BENCHMARK(BM_ToCharsFixed4);

void BM_ParseInteger(benchmark::State& state) {
  EachItem(state, TheInputs().countedIntegers, kParseInteger);
}
BENCHMARK(BM_ParseInteger);

void BM_FromCharsInt(benchmark::State& state) {
  EachItem(state, TheInputs().countedIntegers, kFromCharsInt);
}
BENCHMARK(BM_FromCharsInt);

void BM_FormatInteger(benchmark::State& state) {
  EachItem(state, TheInputs().integers, kFormatInteger);
}
BENCHMARK(BM_FormatInteger);

void BM_ToCharsInt(benchmark::State& state) { EachItem(state, TheInputs().integers, kToCharsInt); }
BENCHMARK(BM_ToCharsInt);

void BM_ParseRealShape(benchmark::State& state) {
  EachItem(state, TheShape(state).counted, kParseReal);
}
BENCHMARK(BM_ParseRealShape)->DenseRange(0, 4);

void BM_FromCharsDoubleShape(benchmark::State& state) {
  EachItem(state, TheShape(state).counted, kFromCharsDouble);
}
BENCHMARK(BM_FromCharsDoubleShape)->DenseRange(0, 4);

void BM_FormatRealShape(benchmark::State& state) {
  EachItem(state, TheShape(state).reals, kFormatReal);
}
BENCHMARK(BM_FormatRealShape)->DenseRange(0, 4);

void BM_ToCharsFixed4Shape(benchmark::State& state) {
  EachItem(state, TheShape(state).doubles, kToCharsFixed4);
}
BENCHMARK(BM_ToCharsFixed4Shape)->DenseRange(0, 4);

void BM_ParseIntegerShape(benchmark::State& state) {
  EachItem(state, IntegerShape(static_cast<int>(state.range(0))), kParseInteger);
}
BENCHMARK(BM_ParseIntegerShape)->DenseRange(0, 3);

void BM_FromCharsIntShape(benchmark::State& state) {
  EachItem(state, IntegerShape(static_cast<int>(state.range(0))), kFromCharsInt);
}
BENCHMARK(BM_FromCharsIntShape)->DenseRange(0, 3);

// The same echo with the C library: fields split at blanks and commas, the integer by strtol
// (base 16 after '$', low 16 bits kept), the real by strtod, both columns by snprintf; a field
// that is not wholly a number gives 0, a missing one keeps the number before.
struct LibcEcho {
  long intValue = 0;
  double realValue = 0;

  static bool NextField(const CountedString& line, size_t& at, char* field, size_t& length) {
    while (at < line.length && line.chars[at] == ' ') ++at;
    if (at >= line.length) return false;
    length = 0;
    while (at < line.length && line.chars[at] != ' ' && line.chars[at] != ',')
      field[length++] = static_cast<char>(line.chars[at++]);
    field[length] = '\0';
    if (at < line.length && line.chars[at] == ',') ++at;
    return true;
  }

  void operator()(const CountedString& line, Echo::EchoOutput& output) {
    char field[256];
    size_t at = 0;
    size_t length = 0;
    if (NextField(line, at, field, length)) {
      output.Append(reinterpret_cast<const uint8_t*>(field), length);
      if (NextField(line, at, field, length)) {
        char* end;
        const bool hex = field[0] == '$';
        long value = strtol(field + hex, &end, hex ? 16 : 10);
        intValue =
            (end == field + length && length > size_t(hex)) ? static_cast<int16_t>(value) : 0;
        if (NextField(line, at, field, length)) {
          double real = strtod(field, &end);
          realValue = (end == field + length && length > 0) ? real : 0;
        }
      }
    }
    char numbers[400];
    int n = snprintf(numbers, sizeof numbers, "%10ld%10.4f\n", intValue, realValue);
    output.Append(reinterpret_cast<const uint8_t*>(numbers), static_cast<size_t>(n));
  }
};

// The limit of an echo: the fields found and padded to their columns as the texts they are, with
// nothing converted (a missing field keeps the text before). What any echo spends beyond this is
// its conversions.
struct LimitEcho {
  char integer[16] = "         0";
  char real[16] = "    0.0000";
  size_t integerLength = 10, realLength = 10;

  static size_t Padded(const char* field, size_t length, char* out) {
    const size_t kept = length < 15 ? length : 15;
    memcpy(out, field, kept);
    return PadTo(out, kept, 10);
  }

  void operator()(const CountedString& line, Echo::EchoOutput& output) {
    const char* field;
    size_t at = 0;
    size_t length = 0;
    if (FieldRange(line, at, field, length)) {
      output.Append(reinterpret_cast<const uint8_t*>(field), length);
      if (FieldRange(line, at, field, length)) {
        integerLength = Padded(field, length, integer);
        if (FieldRange(line, at, field, length)) realLength = Padded(field, length, real);
      }
    }
    uint8_t* out = output.Reserve(integerLength + realLength + 1);
    memcpy(out, integer, 16);
    memcpy(out + integerLength, real, 16);
    out[integerLength + realLength] = '\n';
    output.Commit(integerLength + realLength + 1);
  }
};

void BM_EchoFieldecho(benchmark::State& state) {
  EchoBenchmark<Echo::ProgramEcho<FastEchoLine>>(state);
}
BENCHMARK(BM_EchoFieldecho)->Unit(benchmark::kMillisecond);

void BM_EchoCharconv(benchmark::State& state) { EchoBenchmark<PeerEcho<CharconvPeer>>(state); }
BENCHMARK(BM_EchoCharconv)->Unit(benchmark::kMillisecond);

void BM_EchoLibc(benchmark::State& state) { EchoBenchmark<LibcEcho>(state); }
BENCHMARK(BM_EchoLibc)->Unit(benchmark::kMillisecond);

void BM_EchoFreshFieldecho(benchmark::State& state) {
  EchoBenchmark<Echo::ProgramEcho<FastEchoLine>, FreshEchoInput>(state);
}
BENCHMARK(BM_EchoFreshFieldecho)->Unit(benchmark::kMillisecond);

void BM_EchoFreshCharconv(benchmark::State& state) {
  EchoBenchmark<PeerEcho<CharconvPeer>, FreshEchoInput>(state);
}
BENCHMARK(BM_EchoFreshCharconv)->Unit(benchmark::kMillisecond);

void BM_EchoFreshLibc(benchmark::State& state) { EchoBenchmark<LibcEcho, FreshEchoInput>(state); }
BENCHMARK(BM_EchoFreshLibc)->Unit(benchmark::kMillisecond);

void BM_EchoExponentFieldecho(benchmark::State& state) {
  EchoBenchmark<Echo::ProgramEcho<FastEchoLine>, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentFieldecho)->Unit(benchmark::kMillisecond);

void BM_EchoExponentCharconv(benchmark::State& state) {
  EchoBenchmark<PeerEcho<CharconvPeer>, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentCharconv)->Unit(benchmark::kMillisecond);

void BM_EchoLimit(benchmark::State& state) { EchoBenchmark<LimitEcho>(state); }
BENCHMARK(BM_EchoLimit)->Unit(benchmark::kMillisecond);

void BM_EchoFreshLimit(benchmark::State& state) { EchoBenchmark<LimitEcho, FreshEchoInput>(state); }
BENCHMARK(BM_EchoFreshLimit)->Unit(benchmark::kMillisecond);

void BM_EchoExponentLimit(benchmark::State& state) {
  EchoBenchmark<LimitEcho, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentLimit)->Unit(benchmark::kMillisecond);

void BM_EchoUnconverted(benchmark::State& state) {
  EchoBenchmark<Echo::ProgramEcho<UnconvertedEchoLine>>(state);
}
BENCHMARK(BM_EchoUnconverted)->Unit(benchmark::kMillisecond);

void BM_EchoFreshUnconverted(benchmark::State& state) {
  EchoBenchmark<Echo::ProgramEcho<UnconvertedEchoLine>, FreshEchoInput>(state);
}
BENCHMARK(BM_EchoFreshUnconverted)->Unit(benchmark::kMillisecond);

void BM_EchoExponentUnconverted(benchmark::State& state) {
  EchoBenchmark<Echo::ProgramEcho<UnconvertedEchoLine>, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentUnconverted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
