// ParseReal against strtod and FormatReal(…, 10, 4) against snprintf("%10.4f"), on the same
// 10,000 texts: 1 to 12 significant digits, decimal exponents over the whole Float48 range.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "fields/Numbers.h"

namespace {

constexpr int kInputs = 10000;

struct Inputs {
  std::vector<std::string> texts;
  std::vector<CountedString> counted;
  std::vector<Float48> reals;
  std::vector<double> doubles;
};

const Inputs& TheInputs() {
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
      CountedString c{};
      c.length = static_cast<uint8_t>(t.size());
      for (size_t k = 0; k < t.size(); ++k) c.chars[k] = static_cast<uint8_t>(t[k]);
      in.counted.push_back(c);
      Float48 value;
      int16_t error;
      Numbers::ParseReal(c, value, error);
      if (error != 0) abort();
      in.reals.push_back(value);
      in.doubles.push_back(strtod(t.c_str(), nullptr));
    }
    return in;
  }();
  return inputs;
}

void BM_ParseReal(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    for (const CountedString& c : in.counted) {
      Float48 value;
      int16_t error;
      Numbers::ParseReal(c, value, error);
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(error);
    }
  }
  state.SetItemsProcessed(state.iterations() * kInputs);
}
BENCHMARK(BM_ParseReal);

void BM_Strtod(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    for (const std::string& t : in.texts) {
      double value = strtod(t.c_str(), nullptr);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * kInputs);
}
BENCHMARK(BM_Strtod);

void BM_FormatReal(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    for (const Float48& v : in.reals) {
      CountedString text;
      Numbers::FormatReal(v, 10, 4, text);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * kInputs);
}
BENCHMARK(BM_FormatReal);

void BM_Snprintf(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    for (double v : in.doubles) {
      char text[64];
      int n = snprintf(text, sizeof text, "%10.4f", v);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * kInputs);
}
BENCHMARK(BM_Snprintf);

}  // namespace

BENCHMARK_MAIN();
