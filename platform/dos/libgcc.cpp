// 64-bit division for the compiler: the 386 divides at most 64 by 32 bits, and the 32-bit
// libgcc cannot be linked into 16-bit code. Plain shift-and-subtract.
#include <stdint.h>

extern "C" {

uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  // The dividend's bits leave `bits` at the top into `rest`, and each quotient bit takes the
  // free place at the bottom: after 64 steps `bits` is the quotient.
  uint64_t bits = dividend;
  uint64_t rest = 0;
  if (divisor == 0) {
    bits = 0;
  } else {
    for (uint8_t step = 0; step != 64; ++step) {
      rest = rest << 1 | bits >> 63;
      bits <<= 1;
      if (rest >= divisor) {
        rest -= divisor;
        bits |= 1;
      }
    }
  }
  if (remainder) *remainder = rest;
  return bits;
}

int64_t __divmoddi4(int64_t dividend, int64_t divisor, int64_t* remainder) {
  bool negativeQuotient = (dividend < 0) != (divisor < 0);
  uint64_t n = dividend < 0 ? -uint64_t(dividend) : uint64_t(dividend);
  uint64_t d = divisor < 0 ? -uint64_t(divisor) : uint64_t(divisor);
  uint64_t r;
  uint64_t q = __udivmoddi4(n, d, &r);
  // Negated as unsigned: a quotient of 2^63 (INT64_MIN / 1) has no positive signed form.
  if (remainder) *remainder = static_cast<int64_t>(dividend < 0 ? 0 - r : r);
  return static_cast<int64_t>(negativeQuotient ? 0 - q : q);
}

uint64_t __udivdi3(uint64_t a, uint64_t b) { return __udivmoddi4(a, b, nullptr); }
uint64_t __umoddi3(uint64_t a, uint64_t b) {
  uint64_t r;
  __udivmoddi4(a, b, &r);
  return r;
}
int64_t __divdi3(int64_t a, int64_t b) { return __divmoddi4(a, b, nullptr); }
int64_t __moddi3(int64_t a, int64_t b) {
  int64_t r;
  __divmoddi4(a, b, &r);
  return r;
}
}
