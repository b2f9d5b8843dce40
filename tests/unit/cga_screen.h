// A CGA graphics mode entered through the real driver file, and pixels read from the fake frame
// buffer by the adapter's own layout.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "cga_driver.h"
#include "graph/Graph.h"
#include "platform/host/FakeMachine.h"

namespace CgaScreen {

constexpr uint32_t kFrame = 0xB8000;
constexpr uint32_t kFrameSize = 0x4000;

// InitGraph(CGA, mode) with CGA.BGI in the fake current directory.
inline void Enter(int16_t mode) {
  Fake::machine().files["CGA.BGI"].bytes = CgaDriverBytes();
  Graph::SetUpGraphLibrary();
  int16_t driver = Graph::kCga;
  const CountedString noPath{};
  Graph::InitGraph(driver, mode, noPath);
  ASSERT_EQ(Graph::GraphResult(), Graph::kOk);
}

inline std::vector<uint8_t> Frame() {
  const std::vector<uint8_t>& m = Fake::machine().memory;
  return std::vector<uint8_t>(m.begin() + kFrame, m.begin() + kFrame + kFrameSize);
}

inline void Fill(const std::vector<uint8_t>& frame) {
  std::copy(frame.begin(), frame.end(), Fake::machine().memory.begin() + kFrame);
}

// Even pixel rows in the bank at B800:0000, odd ones at B800:2000, 80 bytes a row, the leftmost
// pixel in the top bits of its byte.
inline int Pixel(const std::vector<uint8_t>& frame, int bits, int x, int y) {
  int bit = x * bits;
  uint8_t byte = frame[(y % 2) * 0x2000 + (y / 2) * 80 + bit / 8];
  return (byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

struct Lit {
  int x, y, value;
  bool operator==(const Lit&) const = default;
};

// Every pixel where two frames differ, with the XOR of the two values, row by row.
inline std::vector<Lit> Difference(const std::vector<uint8_t>& before,
                                   const std::vector<uint8_t>& after, int bits) {
  std::vector<Lit> lit;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640 / bits; ++x) {
      int v = Pixel(before, bits, x, y) ^ Pixel(after, bits, x, y);
      if (v != 0) lit.push_back({x, y, v});
    }
  return lit;
}

// A solid bar: pixel columns x0..x0+7 of each listed row, in one value.
inline std::vector<Lit> Bar(int x0, std::vector<int> rows, int value) {
  std::vector<Lit> lit;
  for (int y : rows)
    for (int x = x0; x < x0 + 8; ++x) lit.push_back({x, y, value});
  return lit;
}

}  // namespace CgaScreen
