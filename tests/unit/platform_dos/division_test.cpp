// The run-time's 64-bit division helpers (platform/dos/libgcc.cpp), compiled for the host and
// compared with the host's own division, which rounds toward zero as C++ does.
#include <gtest/gtest.h>
#include <stdint.h>

#include <random>

extern "C" {
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder);
int64_t __divmoddi4(int64_t dividend, int64_t divisor, int64_t* remainder);
uint64_t __udivdi3(uint64_t a, uint64_t b);
uint64_t __umoddi3(uint64_t a, uint64_t b);
int64_t __divdi3(int64_t a, int64_t b);
int64_t __moddi3(int64_t a, int64_t b);
}

namespace {

constexpr uint64_t kMax = ~uint64_t(0);
constexpr int64_t kMin = INT64_MIN;

TEST(RuntimeDivision, UnsignedQuotientAndRemainderOfTheTable) {
  struct Case {
    uint64_t dividend, divisor, quotient, remainder;
  } cases[] = {
      {0, 1, 0, 0},
      {1, 1, 1, 0},
      {7, 2, 3, 1},
      {1, 2, 0, 1},
      {kMax, 1, kMax, 0},
      {kMax, kMax, 1, 0},
      {kMax - 1, kMax, 0, kMax - 1},
      {kMax, 2, kMax / 2, 1},
      {kMax, uint64_t(1) << 63, 1, (uint64_t(1) << 63) - 1},
      {uint64_t(1) << 32, 0xFFFFFFFF, 1, 1},  // a divisor of 32 bits, a dividend of 33
      {0x123456789ABCDEF0, 0x100000000, 0x12345678, 0x9ABCDEF0},
      {0xFFFFFFFFFFFFFFFE, 0xFFFFFFFF, 0x100000000, 0xFFFFFFFE},  // (2^32 - 1)(2^32 + 1) = 2^64 - 1
      {1000000000000, 16, 62500000000, 0},
      {4000000000, 10, 400000000, 0},  // a 32-bit dividend beyond int32
  };
  for (const Case& c : cases) {
    uint64_t remainder = 0xEE;
    EXPECT_EQ(__udivmoddi4(c.dividend, c.divisor, &remainder), c.quotient)
        << c.dividend << " / " << c.divisor;
    EXPECT_EQ(remainder, c.remainder) << c.dividend << " % " << c.divisor;
    EXPECT_EQ(__udivmoddi4(c.dividend, c.divisor, nullptr), c.quotient);
    EXPECT_EQ(__udivdi3(c.dividend, c.divisor), c.quotient);
    EXPECT_EQ(__umoddi3(c.dividend, c.divisor), c.remainder);
  }
}

TEST(RuntimeDivision, SignedQuotientRoundsTowardZeroAndTheRemainderTakesTheDividendsSign) {
  struct Case {
    int64_t dividend, divisor, quotient, remainder;
  } cases[] = {
      {7, 2, 3, 1},
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-7, -2, 3, -1},
      {-1, 2, 0, -1},
      {0, -5, 0, 0},
      {INT64_MAX, -1, -INT64_MAX, 0},
      {kMin, 1, kMin, 0},
      {kMin, 2, kMin / 2, 0},
      {kMin, INT64_MAX, -1, -1},
      {kMin, kMin, 1, 0},
      {kMin + 1, kMin, 0, kMin + 1},
      {INT64_MAX, kMin, 0, INT64_MAX},
  };
  for (const Case& c : cases) {
    int64_t remainder = 0xEE;
    EXPECT_EQ(__divmoddi4(c.dividend, c.divisor, &remainder), c.quotient)
        << c.dividend << " / " << c.divisor;
    EXPECT_EQ(remainder, c.remainder) << c.dividend << " % " << c.divisor;
    EXPECT_EQ(__divdi3(c.dividend, c.divisor), c.quotient);
    EXPECT_EQ(__moddi3(c.dividend, c.divisor), c.remainder);
  }
}

TEST(RuntimeDivision, SeededValuesOfEveryWidthMatchTheHostsDivision) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    // Operands of random bit lengths, so that short divisors and long dividends both occur.
    const uint64_t a = random() >> (random() % 64);
    const uint64_t b = (random() >> (random() % 64)) | 1;
    uint64_t r;
    ASSERT_EQ(__udivmoddi4(a, b, &r), a / b) << a << " / " << b;
    ASSERT_EQ(r, a % b) << a << " % " << b;
    const int64_t sa = static_cast<int64_t>(a) >> (i % 2);
    const int64_t sb = (i % 3 == 0 ? -1 : 1) * static_cast<int64_t>(b >> 1 | 1);
    int64_t sr;
    ASSERT_EQ(__divmoddi4(sa, sb, &sr), sa / sb) << sa << " / " << sb;
    ASSERT_EQ(sr, sa % sb) << sa << " % " << sb;
  }
}

TEST(RuntimeDivision, ADivisorOfZeroGivesZeroQuotientAndRemainder) {
  // Never asked for by our code; pinned so that it stays harmless (no endless loop, no trap).
  uint64_t remainder = 0xEE;
  EXPECT_EQ(__udivmoddi4(12345, 0, &remainder), 0u);
  EXPECT_EQ(remainder, 0u);
}

}  // namespace
