// fast_float's from_chars (double) beside ParseReal, and the echo with it and std::to_chars, the
// strongest peer echo found.
#include <fast_float/fast_float.h>

#include "BenchInputs.h"

namespace {

using namespace Bench;

bool FastFloatParse(const char* field, size_t length, double& value) {
  const fast_float::from_chars_result d = fast_float::from_chars(field, field + length, value);
  return d.ec == std::errc() && d.ptr == field + length;
}

// The very bytes ParseReal reads, where it reads them.
const auto kFastFloatDouble = [](const CountedString& c) {
  const char* text = reinterpret_cast<const char*>(c.chars);
  double value;
  const fast_float::from_chars_result r = fast_float::from_chars(text, text + c.length, value);
  benchmark::DoNotOptimize(value);
  benchmark::DoNotOptimize(r);
};

void BM_FastFloatDouble(benchmark::State& state) {
  EachItem(state, TheInputs().counted, kFastFloatDouble);
}
BENCHMARK(BM_FastFloatDouble);

void BM_FastFloatDoubleShape(benchmark::State& state) {
  EachItem(state, TheShape(state).counted, kFastFloatDouble);
}
BENCHMARK(BM_FastFloatDoubleShape)->DenseRange(0, 4);

struct FastFloatPeer : CharconvPeer {
  static bool ParseReal(const char* field, size_t length, double& value) {
    return FastFloatParse(field, length, value);
  }
};

void BM_EchoFastFloat(benchmark::State& state) { EchoBenchmark<PeerEcho<FastFloatPeer>>(state); }
BENCHMARK(BM_EchoFastFloat)->Unit(benchmark::kMillisecond);

void BM_EchoFreshFastFloat(benchmark::State& state) {
  EchoBenchmark<PeerEcho<FastFloatPeer>, FreshEchoInput>(state);
}
BENCHMARK(BM_EchoFreshFastFloat)->Unit(benchmark::kMillisecond);

void BM_EchoExponentFastFloat(benchmark::State& state) {
  EchoBenchmark<PeerEcho<FastFloatPeer>, FreshExponentEchoInput>(state);
}
BENCHMARK(BM_EchoExponentFastFloat)->Unit(benchmark::kMillisecond);

}  // namespace
