// {fmt}'s format_to ("{:10.4f}") beside FormatReal, and the echo with fast_float and {fmt}.
// Compiled with a UTF-8 execution character set: {fmt} does not compile under CP866.
#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include "BenchInputs.h"

namespace {

using namespace Bench;

const auto kFmtFixed4 = [](double v) {
  char text[64];
  char* end = fmt::format_to(text, "{:10.4f}", v);
  benchmark::DoNotOptimize(end);
  benchmark::DoNotOptimize(text);
};

void BM_FmtFixed4(benchmark::State& state) { EachItem(state, TheInputs().doubles, kFmtFixed4); }
BENCHMARK(BM_FmtFixed4);

void BM_FmtFixed4Shape(benchmark::State& state) {
  EachItem(state, TheShape(state).doubles, kFmtFixed4);
}
BENCHMARK(BM_FmtFixed4Shape)->DenseRange(0, 4);

struct FastFloatFmtPeer {
  static bool ParseReal(const char* field, size_t length, double& value) {
    const fast_float::from_chars_result d = fast_float::from_chars(field, field + length, value);
    return d.ec == std::errc() && d.ptr == field + length;
  }
  static size_t FormatColumns(int16_t integer, double real, char* out) {
    return static_cast<size_t>(fmt::format_to(out, "{:10}{:10.4f}", integer, real) - out);
  }
};

void BM_EchoFastFloatFmt(benchmark::State& state) {
  EchoBenchmark<PeerEcho<FastFloatFmtPeer>>(state);
}
BENCHMARK(BM_EchoFastFloatFmt)->Unit(benchmark::kMillisecond);

void BM_EchoFreshFastFloatFmt(benchmark::State& state) {
  EchoBenchmark<PeerEcho<FastFloatFmtPeer>, FreshEchoInput>(state);
}
BENCHMARK(BM_EchoFreshFastFloatFmt)->Unit(benchmark::kMillisecond);

void BM_EchoExponentFastFloatFmt(benchmark::State& state) {
  EchoBenchmark<PeerEcho<FastFloatFmtPeer>, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentFastFloatFmt)->Unit(benchmark::kMillisecond);

}  // namespace
