// double-conversion's StringToDouble and ToFixed(…, 4) beside ParseReal and FormatReal, and the
// echo with both.
#include <double-conversion/double-conversion.h>

#include <cmath>

#include "BenchInputs.h"

namespace {

using namespace Bench;
using double_conversion::DoubleToStringConverter;
using double_conversion::StringBuilder;
using double_conversion::StringToDoubleConverter;

const StringToDoubleConverter& Reader() {
  static const StringToDoubleConverter reader(StringToDoubleConverter::NO_FLAGS, 0.0, NAN, nullptr,
                                              nullptr);
  return reader;
}

// ToFixed's text padded to 10 columns; returns its length.
size_t Fixed4(double v, char* out, int room) {
  StringBuilder builder(out, room);
  DoubleToStringConverter::EcmaScriptConverter().ToFixed(v, 4, &builder);
  const size_t n = static_cast<size_t>(builder.position());
  builder.Finalize();
  return PadTo(out, n, 10);
}

const auto kDoubleConversionParse = [](const CountedString& c) {
  int processed = 0;
  const double value =
      Reader().StringToDouble(reinterpret_cast<const char*>(c.chars), c.length, &processed);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(processed);
};

const auto kDoubleConversionFixed4 = [](double v) {
  char text[128];
  size_t n = Fixed4(v, text, sizeof text);
  benchmark::DoNotOptimize(n);
  benchmark::DoNotOptimize(text);
};

void BM_DoubleConversionParse(benchmark::State& state) {
  EachItem(state, TheInputs().counted, kDoubleConversionParse);
}
BENCHMARK(BM_DoubleConversionParse);

void BM_DoubleConversionFixed4(benchmark::State& state) {
  EachItem(state, TheInputs().doubles, kDoubleConversionFixed4);
}
BENCHMARK(BM_DoubleConversionFixed4);

struct DoubleConversionPeer {
  static bool ParseReal(const char* field, size_t length, double& value) {
    int processed = 0;
    value = Reader().StringToDouble(field, static_cast<int>(length), &processed);
    return processed == static_cast<int>(length) && !std::isnan(value);
  }
  static size_t FormatColumns(int16_t integer, double real, char* out) {
    const std::to_chars_result i = std::to_chars(out, out + 16, integer);
    const size_t n = PadTo(out, static_cast<size_t>(i.ptr - out), 10);
    return n + Fixed4(real, out + n, 380);
  }
};

void BM_EchoDoubleConversion(benchmark::State& state) {
  EchoBenchmark<PeerEcho<DoubleConversionPeer>>(state);
}
BENCHMARK(BM_EchoDoubleConversion)->Unit(benchmark::kMillisecond);

void BM_EchoFreshDoubleConversion(benchmark::State& state) {
  EchoBenchmark<PeerEcho<DoubleConversionPeer>, FreshEchoInput>(state);
}
BENCHMARK(BM_EchoFreshDoubleConversion)->Unit(benchmark::kMillisecond);

void BM_EchoExponentDoubleConversion(benchmark::State& state) {
  EchoBenchmark<PeerEcho<DoubleConversionPeer>, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentDoubleConversion)->Unit(benchmark::kMillisecond);

}  // namespace
