// Float48 operations and both real conversions, bit for bit against a slow exact reference: the
// reference conversions of fields/ and the host's fast paths (fastfields/) alike.
//
// The reference knows nothing of guard bits or integer accumulators: it forms each exact result
// as a fraction of big integers and rounds it by the rule itself (find e with 2^(e-129) <= x <
// 2^(e-128), take the nearest integer to x / 2^(e-129) * 2^39, a half going up).
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversion_variants.h"
#include "fastfields/Float48Scaling.h"
#include "fields/Float48.h"
#include "fields/Float48Rounding.h"
#include "float48_hex.h"
#include "test_text.h"

namespace {

// --- Unsigned big integers, little-endian 32-bit limbs, no leading zero limbs. A fixed array:
// every number here stays below 2^700, and the heap would make the reference crawl.
struct Limbs {
  uint32_t items[24];
  size_t count = 0;
  Limbs() = default;
  Limbs(std::initializer_list<uint32_t> list) {
    for (uint32_t v : list) push_back(v);
  }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  uint32_t& operator[](size_t i) { return items[i]; }
  uint32_t operator[](size_t i) const { return items[i]; }
  uint32_t back() const { return items[count - 1]; }
  void pop_back() { --count; }
  void push_back(uint32_t v) {
    if (count == 24) abort();
    items[count++] = v;
  }
  void assign(size_t n, uint32_t v) {
    count = 0;
    while (n--) push_back(v);
  }
  const uint32_t* begin() const { return items; }
  const uint32_t* end() const { return items + count; }
};

struct Big {
  Limbs limbs;
};

void Trim(Big& a) {
  while (!a.limbs.empty() && a.limbs.back() == 0) a.limbs.pop_back();
}

Big Of(uint64_t v) {
  Big a{{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)}};
  Trim(a);
  return a;
}

bool IsZero(const Big& a) { return a.limbs.empty(); }

int BitLength(const Big& a) {
  if (a.limbs.empty()) return 0;
  int bits = 32 * static_cast<int>(a.limbs.size() - 1);
  for (uint32_t top = a.limbs.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

int Compare(const Big& a, const Big& b) {
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (size_t i = a.limbs.size(); i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  }
  return 0;
}

Big Add(const Big& a, const Big& b) {
  Big r;
  uint64_t carry = 0;
  for (size_t i = 0; i < std::max(a.limbs.size(), b.limbs.size()) || carry; ++i) {
    carry += i < a.limbs.size() ? a.limbs[i] : 0;
    carry += i < b.limbs.size() ? b.limbs[i] : 0;
    r.limbs.push_back(static_cast<uint32_t>(carry));
    carry >>= 32;
  }
  Trim(r);
  return r;
}

Big Subtract(const Big& a, const Big& b) {  // a >= b
  Big r = a;
  int64_t borrow = 0;
  for (size_t i = 0; i < r.limbs.size(); ++i) {
    int64_t d = int64_t(r.limbs[i]) - (i < b.limbs.size() ? b.limbs[i] : 0) - borrow;
    borrow = d < 0;
    r.limbs[i] = static_cast<uint32_t>(d + (borrow << 32));
  }
  Trim(r);
  return r;
}

Big Multiply(const Big& a, const Big& b) {
  Big r;
  r.limbs.assign(a.limbs.size() + b.limbs.size() + 1, 0);
  for (size_t i = 0; i < a.limbs.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.limbs.size() || carry; ++j) {
      uint64_t t =
          r.limbs[i + j] + carry + (j < b.limbs.size() ? uint64_t(a.limbs[i]) * b.limbs[j] : 0);
      r.limbs[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  Trim(r);
  return r;
}

Big ShiftLeft(const Big& a, int n) {
  Big r;
  r.limbs.assign(n / 32, 0);
  uint32_t carry = 0;
  for (uint32_t limb : a.limbs) {
    r.limbs.push_back(n % 32 ? (limb << (n % 32)) | carry : limb);
    carry = n % 32 ? limb >> (32 - n % 32) : 0;
  }
  r.limbs.push_back(carry);
  Trim(r);
  return r;
}

bool Bit(const Big& a, int i) {
  return static_cast<size_t>(i / 32) < a.limbs.size() && (a.limbs[i / 32] >> (i % 32)) & 1;
}

Big ShiftRight(const Big& a, int n) {
  Big r;
  for (size_t i = n / 32; i < a.limbs.size(); ++i) {
    uint64_t pair = a.limbs[i] | (i + 1 < a.limbs.size() ? uint64_t(a.limbs[i + 1]) << 32 : 0);
    r.limbs.push_back(static_cast<uint32_t>(pair >> (n % 32)));
  }
  Trim(r);
  return r;
}

using Wide = unsigned __int128;

Wide ToWide(const Big& a) {
  Wide v = 0;
  for (size_t i = a.limbs.size(); i-- > 0;) v = v << 32 | a.limbs[i];
  return v;
}

Big FromWide(Wide v) {
  Big a;
  for (; v != 0; v >>= 32) a.limbs.push_back(static_cast<uint32_t>(v));
  return a;
}

// Quotient and remainder: by shifts for a power of two, natively within 128 bits, otherwise
// binary long division.
void DivMod(const Big& n, const Big& d, Big& q, Big& r) {
  const int k = BitLength(d) - 1;
  if (Compare(d, ShiftLeft(Of(1), k)) == 0) {
    q = ShiftRight(n, k);
    r = Subtract(n, ShiftLeft(q, k));
    return;
  }
  if (BitLength(n) <= 128) {
    q = FromWide(ToWide(n) / ToWide(d));
    r = FromWide(ToWide(n) % ToWide(d));
    return;
  }
  q = Big{};
  r = Big{};
  for (int i = BitLength(n) - 1; i >= 0; --i) {
    r = ShiftLeft(r, 1);
    if (Bit(n, i)) r = Add(r, Of(1));
    q = ShiftLeft(q, 1);
    if (Compare(r, d) >= 0) {
      r = Subtract(r, d);
      q = Add(q, Of(1));
    }
  }
}

uint64_t Low64(const Big& a) {
  uint64_t v = 0;
  for (size_t i = std::min<size_t>(a.limbs.size(), 2); i-- > 0;) v = v << 32 | a.limbs[i];
  return v;
}

Big PowerOf10(int n) {
  Big r = Of(1);
  for (int i = 0; i < n; ++i) r = Multiply(r, Of(10));
  return r;
}

// --- Reference reals: sign, exponent byte, and the 40-bit significand with its leading 1.
struct Real {
  bool negative = false;
  int exponent = 0;  // 0: the value 0
  uint64_t significand = 0;
};

struct Rounded {
  Real value;
  bool overflow = false;
  bool tie = false;  // the exact result lay halfway between two neighbours
};

Real FromBytes(const Float48& f) {
  Real r;
  r.exponent = f.bytes[0];
  uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = field * 256 + f.bytes[i];
  r.negative = (field >> 39) & 1;
  r.significand = r.exponent ? (field & ((uint64_t(1) << 39) - 1)) + (uint64_t(1) << 39) : 0;
  return r;
}

Float48 ToBytes(const Real& r) {
  Float48 f{};
  if (r.exponent == 0) return f;
  uint64_t field = (r.significand - (uint64_t(1) << 39)) + (uint64_t(r.negative) << 39);
  f.bytes[0] = static_cast<uint8_t>(r.exponent);
  for (int i = 1; i <= 5; ++i, field /= 256) f.bytes[i] = static_cast<uint8_t>(field % 256);
  return f;
}

// x = num / den * 2^p, rounded by the rule.
Rounded RoundExact(const Big& num, const Big& den, int p, bool negative) {
  Rounded out;
  if (IsZero(num)) return out;
  // t = e - 129 with 2^t <= x < 2^(t+1), found by comparing num * 2^p with den * 2^t.
  auto below = [&](int t) {  // x < 2^t
    int shift = p - t;
    return shift >= 0 ? Compare(ShiftLeft(num, shift), den) < 0
                      : Compare(num, ShiftLeft(den, -shift)) < 0;
  };
  int t = BitLength(num) - BitLength(den) + p;
  while (below(t)) --t;
  while (!below(t + 1)) ++t;
  int j = p - t + 39;  // s = num * 2^j / den
  Big n = j >= 0 ? ShiftLeft(num, j) : num;
  Big d = j >= 0 ? den : ShiftLeft(den, -j);
  Big q, r;
  DivMod(n, d, q, r);
  int c = Compare(ShiftLeft(r, 1), d);
  out.tie = c == 0;
  uint64_t s = Low64(q) + (c >= 0 ? 1 : 0);
  if (s == uint64_t(1) << 40) {
    s = uint64_t(1) << 39;
    ++t;
  }
  int e = t + 129;
  if (e > 255) {
    out.overflow = true;
  } else if (e >= 1) {
    out.value = Real{negative, e, s};
  }
  return out;
}

Rounded RefMultiply(const Real& a, const Real& b) {
  return RoundExact(Multiply(Of(a.significand), Of(b.significand)), Of(1),
                    a.exponent + b.exponent - 2 * 168, a.negative != b.negative);
}

Rounded RefDivide(const Real& a, const Real& b) {
  return RoundExact(Of(a.significand), Of(b.significand), a.exponent - b.exponent,
                    a.negative != b.negative);
}

Rounded RefAdd(const Real& a, const Real& b) {
  if (a.exponent == 0 && b.exponent == 0) return Rounded{};
  int low = std::min(a.exponent ? a.exponent : 999, b.exponent ? b.exponent : 999);
  Big sum = Big{};
  if (a.exponent) sum = Add(sum, ShiftLeft(Of(a.significand), a.exponent - low));
  if (b.exponent) sum = Add(sum, ShiftLeft(Of(b.significand), b.exponent - low));
  return RoundExact(sum, Of(1), low - 168, a.negative);
}

Rounded RefTimes10(const Real& a) {
  return RoundExact(Multiply(Of(a.significand), Of(10)), Of(1), a.exponent - 168, a.negative);
}

Real RefPowerOf10(int n) {
  static std::vector<Real> powers;  // built once, by the rule
  if (powers.empty()) {
    for (int m = 0; m <= 38; ++m) {
      Real p = RoundExact(PowerOf10(4 * (m / 4)), Of(1), 0, false).value;
      for (int i = 0; i < m % 4; ++i) p = RefTimes10(p).value;
      powers.push_back(p);
    }
  }
  return powers[n];
}

Rounded RefScale(const Real& v, int n) {
  return n >= 0 ? RefMultiply(v, RefPowerOf10(n)) : RefDivide(v, RefPowerOf10(-n));
}

// --- The conversions, written again from their description.
struct Parsed {
  long long value = 0;
  int error = 0;
};

// Steps 2 to 5 of the integer conversion from 0-based index i; `i` ends where the number ends.
// `whole` says whether a character left behind the number is an error here.
Parsed RefWhole(const std::string& s, size_t& i, bool whole) {
  Parsed out;
  auto fail = [&](size_t at) {
    out.error = static_cast<int>(at) + 1;
    out.value = 0;
    return out;
  };
  if (i >= s.size()) return fail(i);
  bool minus = false;
  if (s[i] == '+' || s[i] == '-') {
    minus = s[i++] == '-';
    if (i >= s.size()) return fail(i);
  }
  long long v = 0;
  if (s[i] == '$') {
    ++i;
    if (i >= s.size()) return fail(i);
    size_t first = i;
    while (i < s.size() && isxdigit(static_cast<unsigned char>(s[i]))) {
      if (v >= (1LL << 28)) return fail(i);
      char c = static_cast<char>(tolower(s[i++]));
      v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (i == first || (whole && i < s.size())) return fail(i);
    uint32_t bits = static_cast<uint32_t>(minus ? -v : v);
    out.value = static_cast<int32_t>(bits);
    return out;
  }
  size_t first = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (v >= (1LL << 28)) return fail(i);
    v = v * 10 + (s[i++] - '0');
  }
  if (minus) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return fail(i);
  if (i == first) return fail(i);
  if (whole && i < s.size()) return fail(i);
  out.value = v;
  return out;
}

Parsed RefParseInteger(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return RefWhole(s, i, true);
}

// ParseInteger of `s` gives what the step-by-step reading gives, value and error position.
template <typename V>
void ExpectIntegerAsReference(const std::string& s) {
  Parsed want = RefParseInteger(s);
  int32_t got;
  int16_t error;
  V::ParseInteger(Counted(s), got, error);
  ASSERT_EQ(want.error, error) << '"' << s << '"';
  ASSERT_EQ(want.value, got) << '"' << s << '"';
  // And as the first field of a line, which the host reads by a path of its own that takes
  // decimal and hexadecimal fields alike (the echo's integers), of the line as it is and mapped.
  const CountedString line = Counted(s);
  int16_t wantPos = 1, wantValue = 777;
  Fields::GetIntField(line, wantValue, wantPos);
  int16_t pos = 1, value = 777;
  V::GetIntField(line, value, pos);
  ASSERT_EQ(wantValue, value) << '"' << s << '"';
  ASSERT_EQ(wantPos, pos) << '"' << s << '"';
  pos = 1;
  value = 777;
  FastFields::GetMappedIntField(FastFields::MapLine(line), value, pos);
  ASSERT_EQ(wantValue, value) << '"' << s << "\" mapped";
  ASSERT_EQ(wantPos, pos) << '"' << s << "\" mapped";
}

struct ParsedReal {
  Real value;
  int error = 0;
};

ParsedReal RefParseReal(const std::string& s) {
  ParsedReal out;
  size_t i = 0;
  auto fail = [&](size_t at) {
    out.error = static_cast<int>(at) + 1;
    out.value = Real{};
    return out;
  };
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size()) return fail(i);
  bool minus = false;
  if (s[i] == '+' || s[i] == '-') minus = s[i++] == '-';
  Real v;
  bool overflowed = false;
  auto digits = [&](int& count) {
    count = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      Rounded t = RefTimes10(v);
      Real d = RoundExact(Of(s[i] - '0'), Of(1), 0, false).value;
      Rounded u = RefAdd(t.value, d);
      ++i;
      ++count;
      v = u.value;
      if (t.overflow || u.overflow) {
        overflowed = true;
        return;
      }
    }
  };
  int integerDigits, f = 0;
  digits(integerDigits);
  if (overflowed) return fail(i);
  if (integerDigits > 0) {
    if (i < s.size() && s[i] == '.') {
      ++i;
      digits(f);
    }
  } else {
    if (i >= s.size() || s[i] != '.') return fail(i);
    ++i;
    digits(f);
  }
  if (overflowed) return fail(i);
  long long x = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    Parsed e = RefWhole(s, i, false);
    if (e.error) {
      out.error = e.error;
      return out;
    }
    x = e.value;
    if (x < -63 || x > 63) return fail(i);
  }
  long long d = x - f;
  if (d < -74 || d > 38) return fail(i);
  if (d < -36) {
    Rounded a = RefScale(v, -36);
    Rounded b = RefScale(a.value, static_cast<int>(d + 36));
    if (a.overflow || b.overflow) return fail(i);
    v = b.value;
  } else {
    Rounded a = RefScale(v, static_cast<int>(d));
    if (a.overflow) return fail(i);
    v = a.value;
  }
  if (i < s.size()) return fail(i);
  if (v.exponent != 0 && minus) v.negative = true;
  out.value = v;
  return out;
}

int FloorDivide(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// ParseReal on one text gives the step-by-step reading's error position and bits.
template <typename V>
void ExpectParseRealAsReference(const std::string& s) {
  ParsedReal want = RefParseReal(s);
  Float48 got;
  int16_t error;
  V::ParseReal(Counted(s), got, error);
  ASSERT_EQ(want.error, error) << '"' << s << '"';
  ASSERT_EQ(Hex(ToBytes(want.value)), Hex(got)) << '"' << s << '"';
}

std::string RefFormatReal(const Float48& bytes, int width, int decimals) {
  Real v = FromBytes(bytes);
  bool signBit = bytes.bytes[5] & 0x80;
  int n = std::min(decimals, 11);
  std::string digits(12, '0');
  int E = 0;
  if (v.exponent != 0) {
    int k = v.exponent - 128;
    E = FloorDivide(77 * k + 5, 256);
    if (E == -39) E = -38;
    Real magnitude = v;
    magnitude.negative = false;
    Real w = RefScale(magnitude, -E).value;
    if (w.exponent < 129) {
      w = RefTimes10(w).value;
      --E;
    }
    // 1 <= w < 10: its first twelve digits are those of floor(w * 10^11).
    EXPECT_TRUE(w.exponent >= 129 && w.exponent <= 132) << "w out of [1, 10)";
    Big scaled = Multiply(Of(w.significand), PowerOf10(11));
    Big q, r;
    DivMod(scaled, ShiftLeft(Of(1), 168 - w.exponent), q, r);
    uint64_t rest = Low64(q);
    EXPECT_TRUE(q.limbs.size() <= 2 && rest >= 100000000000ull && rest < 1000000000000ull)
        << "w out of [1, 10)";
    for (int i = 11; i >= 0; --i, rest /= 10) digits[i] = static_cast<char>('0' + rest % 10);
  }
  int m = std::min(n + E + 1, 11);
  if (m < 0) {
    digits = std::string(12, '0');
  } else {
    bool up = digits[m] >= '5';
    for (int i = m; i < 12; ++i) digits[i] = '0';
    if (up) {
      int i = m - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits = "1" + std::string(11, '0');
        ++E;
      }
    }
  }
  auto at = [&](int i) { return i >= 0 && i < 12 ? digits[i] : '0'; };
  std::string text = signBit ? "-" : "";
  if (E < 0) {
    text += '0';
  } else {
    for (int i = 0; i <= E; ++i) text += at(i);
  }
  if (n > 0) {
    text += '.';
    for (int place = 1; place <= n; ++place) {
      if (E < 0 && place <= -E - 1) {
        text += '0';
      } else {
        text += E < 0 ? at(place - (-E - 1) - 1) : at(E + place);
      }
    }
  }
  if (static_cast<int>(text.size()) < width) text = std::string(width - text.size(), ' ') + text;
  return text;
}

// --- Value generators.
std::string Show(const Rounded& r) { return r.overflow ? "overflow" : Hex(ToBytes(r.value)); }

constexpr uint64_t kOne = uint64_t(1) << 39;

std::vector<Real> BoundaryValues() {
  std::vector<uint64_t> significands = {kOne,
                                        kOne + 1,
                                        2 * kOne - 1,
                                        2 * kOne - 2,
                                        kOne + kOne / 2,
                                        kOne + kOne / 2 - 1,
                                        kOne + kOne / 2 + 1,
                                        kOne + (kOne >> 20),
                                        kOne + 0x5555555555};
  std::vector<int> exponents = {1, 2, 3, 64, 127, 128, 129, 130, 200, 253, 254, 255};
  std::vector<Real> values = {Real{}};
  for (int e : exponents) {
    for (uint64_t s : significands) values.push_back(Real{false, e, s & (2 * kOne - 1)});
  }
  return values;
}

// Random values whose significands often end in long runs of zeros, so that exact results and
// exact halves come up often; exponents favour the edges of the range.
Real RandomReal(std::mt19937_64& rng) {
  Real r;
  int pick = rng() % 8;
  r.exponent = pick == 0   ? 1 + rng() % 4
               : pick == 1 ? 252 + rng() % 4
               : pick < 5  ? 100 + rng() % 60
                           : 1 + rng() % 255;
  uint64_t fraction = rng() & (kOne - 1);
  int zeros = rng() % 2 ? static_cast<int>(rng() % 40) : 0;
  fraction = fraction >> zeros << zeros;
  if (rng() % 16 == 0) fraction = kOne - 1;
  r.significand = kOne + fraction;
  return r;
}

// Halfway results met by the current test.
long ties = 0;

void Check(const char* op, const Real& a, const Real& b, const Rounded& expected,
           const Float48& got, bool gotOverflow) {
  ties += expected.tie;
  Float48 want = ToBytes(expected.value);
  ASSERT_TRUE(gotOverflow == expected.overflow &&
              (expected.overflow || memcmp(want.bytes, got.bytes, 6) == 0))
      << op << "(" << Hex(ToBytes(a)) << ", " << Hex(ToBytes(b)) << "): want " << Show(expected)
      << ", got " << (gotOverflow ? "overflow" : Hex(got));
}

void CheckAllOperations(const Real& a, const Real& b) {
  const Float48 fa = ToBytes(a), fb = ToBytes(b);
  Float48 r;
  bool overflow = false;
  Fields::Float48Multiply(fa, fb, r, overflow);
  Check("multiply", a, b, RefMultiply(a, b), r, overflow);
  if (b.exponent != 0) {
    overflow = false;
    Fields::Float48Divide(fa, fb, r, overflow);
    Check("divide", a, b, RefDivide(a, b), r, overflow);
  }
  if (a.negative == b.negative) {
    overflow = false;
    Fields::Float48Add(fa, fb, r, overflow);
    Check("add", a, b, RefAdd(a, b), r, overflow);
  }
  r = fa;
  overflow = false;
  Fields::Float48Times10(r, overflow);
  Check("times10", a, Real{}, RefTimes10(a), r, overflow);
}

TEST(FieldsReference, OperationsOnBoundaryPairsMatchExactRounding) {
  std::vector<Real> values = BoundaryValues();
  for (const Real& a : values) {
    for (const Real& b : values) {
      CheckAllOperations(a, b);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(FieldsReference, OperationsOnRandomPairsMatchExactRounding) {
  std::mt19937_64 rng(20240611);
  ties = 0;
  for (int i = 0; i < 60000; ++i) {
    Real a = RandomReal(rng), b = RandomReal(rng);
    if (rng() % 4 == 0) {  // operands of similar size: sums and quotients near their edges
      b.exponent = std::clamp(a.exponent + static_cast<int>(rng() % 5) - 2, 1, 255);
    }
    bool negative = rng() % 2;
    a.negative = negative;
    b.negative = rng() % 3 ? negative : !negative;
    CheckAllOperations(a, b);
    if (HasFatalFailure()) return;
  }
  // Halfway results are where a wrong rounding hides; make sure they were met.
  EXPECT_GT(ties, 5000);
}

TEST(FieldsReference, PowersOfTenAreBuiltFromRoundedTenThousands) {
  for (int n = 0; n <= 38; ++n) {
    const Float48& p = Fields::kFloat48Powers.powers[n];
    EXPECT_EQ(Hex(ToBytes(RefPowerOf10(n))), Hex(p)) << "10^" << n;
  }
}

// What the conversions and the field scanner give: the same for both variants.
template <typename V>
class FieldsReferenceBoth : public ::testing::Test {};
TYPED_TEST_SUITE(FieldsReferenceBoth, BothVariants);

TYPED_TEST(FieldsReferenceBoth, ScalingMatchesOneRoundedOperation) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 8000; ++i) {
    Real v = RandomReal(rng);
    int n = static_cast<int>(rng() % 77) - 38;
    Float48 r = ToBytes(v);
    bool overflow = false;
    TypeParam::Float48Scale(r, static_cast<int16_t>(n), overflow);
    Check(n < 0 ? "scale down" : "scale up", v, RefPowerOf10(n < 0 ? -n : n), RefScale(v, n), r,
          overflow);
    if (this->HasFatalFailure()) return;
  }
}

TEST(FieldsReference, RoundToIntegerGoesHalfAwayFromZero) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    Real v;
    v.exponent = 100 + static_cast<int>(rng() % 60);  // |v| < 2^31
    uint64_t fraction = rng() & (kOne - 1);
    int zeros = static_cast<int>(rng() % 40);
    v.significand = kOne + (fraction >> zeros << zeros);
    v.negative = rng() % 2;
    // Exact: |v| = s * 2^(e-168); nearest integer with halves going up in magnitude.
    long long magnitude;
    int shift = 168 - v.exponent;
    if (shift > 62) {
      magnitude = 0;
    } else {
      Big q, r;
      DivMod(Of(v.significand), ShiftLeft(Of(1), shift), q, r);
      magnitude = static_cast<long long>(Low64(q)) +
                  (Compare(ShiftLeft(r, 1), ShiftLeft(Of(1), shift)) >= 0 ? 1 : 0);
    }
    long long want = v.negative ? -magnitude : magnitude;
    int32_t rounded;
    Fields::Float48Round(ToBytes(v), rounded);
    ASSERT_EQ(want, rounded) << Hex(ToBytes(v));
  }
}

TEST(FieldsReference, IntegersConvertExactly) {
  std::mt19937_64 rng(13);
  for (int i = 0; i < 5000; ++i) {
    int32_t n = static_cast<int32_t>(rng() >> (rng() % 64));
    if (i < 3) n = i == 0 ? INT32_MIN : i == 1 ? INT32_MAX : 0;
    uint64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : n;
    Real want = RoundExact(Of(magnitude), Of(1), 0, n < 0).value;
    Float48 converted;
    Fields::Float48FromInteger(n, converted);
    ASSERT_EQ(Hex(ToBytes(want)), Hex(converted)) << n;
    int32_t back;
    Fields::Float48Round(converted, back);
    ASSERT_EQ(n, back);
  }
}

// Texts in the shape of numbers, with the mistakes people make.
std::string RandomNumberText(std::mt19937_64& rng) {
  auto digits = [&](int most) {
    std::string s;
    int count = static_cast<int>(rng() % (most + 1));
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
    if (count > 0 && rng() % 4 == 0) s[0] = '0';
    return s;
  };
  std::string s(rng() % 8 == 0 ? rng() % 3 : 0, ' ');
  int sign = rng() % 6;
  if (sign == 0) s += '-';
  if (sign == 1) s += '+';
  int shape = rng() % 10;
  s += digits(shape == 0 ? 45 : 13);
  if (rng() % 3) s += '.' + digits(shape == 1 ? 45 : 13);
  if (rng() % 2) {
    s += rng() % 2 ? 'e' : 'E';
    int exponentSign = rng() % 4;
    if (exponentSign == 0) s += '-';
    if (exponentSign == 1) s += '+';
    if (rng() % 10 == 0) {
      s += '$';
      for (int i = rng() % 10; i > 0; --i) s += "0123456789abcdefABCDEFgx"[rng() % 24];
    } else {
      std::string e = digits(rng() % 5 == 0 ? 12 : 2);
      s += e;
    }
  }
  if (rng() % 12 == 0) s.insert(rng() % (s.size() + 1), 1, " x.e-+$,\t"[rng() % 9]);
  if (s.size() > 255) s.resize(255);
  return s;
}

TYPED_TEST(FieldsReferenceBoth, ParseRealMatchesTheStepByStepReading) {
  std::mt19937_64 rng(17);
  for (int i = 0; i < 20000; ++i) {
    std::string s = RandomNumberText(rng);
    ASSERT_NO_FATAL_FAILURE(ExpectParseRealAsReference<TypeParam>(s));
  }
}

TYPED_TEST(FieldsReferenceBoth, ParseIntegerMatchesTheStepByStepReading) {
  std::mt19937_64 rng(19);
  for (int i = 0; i < 20000; ++i) {
    std::string s(rng() % 6 == 0 ? 1 + rng() % 2 : 0, ' ');
    int sign = rng() % 5;
    if (sign == 0) s += '-';
    if (sign == 1) s += '+';
    bool hex = rng() % 4 == 0;
    if (hex) s += '$';
    // Often from just below or at a limit of the 2^28 test or of the 32-bit range.
    static const char* const kPrefixes[] = {"26843545", "268435456", "214748364", "2147483648",
                                            "FFFFFFF",  "10000000",  "7FFFFFFF",  "80000000"};
    if (rng() % 3 == 0) s += kPrefixes[(hex ? 4 : 0) + rng() % 4];
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
      s += hex ? "0123456789abcdefABCDEF"[rng() % 22] : static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 10 == 0) s.insert(rng() % (s.size() + 1), 1, " x$-g\t"[rng() % 6]);
    ASSERT_NO_FATAL_FAILURE(ExpectIntegerAsReference<TypeParam>(s));
  }
}

TYPED_TEST(FieldsReferenceBoth, FormatRealMatchesTheDigitRule) {
  std::mt19937_64 rng(23);
  std::vector<Real> values = BoundaryValues();
  for (int i = 0; i < 15000; ++i) values.push_back(RandomReal(rng));
  // Values around every power of ten, where the first digit and the exponent change.
  for (int n = -38; n <= 38; ++n) {
    Real p = RefScale(RoundExact(Of(1), Of(1), 0, false).value, n).value;
    for (int d = -3; d <= 3; ++d) {
      Real q = p;
      q.significand += d;
      if (q.significand >= kOne && q.significand < 2 * kOne) values.push_back(q);
    }
  }
  int count = 0;
  for (Real v : values) {
    v.negative = (count++ % 3) == 0;
    const Float48 bytes = ToBytes(v);
    int decimals = count % 2 ? 4 : static_cast<int>(rng() % 13);
    int width = count % 2 ? 10 : static_cast<int>(rng() % 60) - 5;
    CountedString text;
    TypeParam::FormatReal(bytes, static_cast<int16_t>(width), static_cast<int16_t>(decimals), text);
    ASSERT_EQ(RefFormatReal(bytes, width, decimals),
              std::string(reinterpret_cast<const char*>(text.chars), text.length))
        << Hex(bytes) << " width " << width << " decimals " << decimals;
  }
}

// A quotient by a power of ten is found through the power's reciprocal and an exact remainder:
// its estimate falls short by up to 2, and the remainder test takes each unit in. Against the
// general quotient (long division) for every power, at the dividends where the estimate is
// furthest off (near 2^40), where the quotient is whole or an exact half, and at random.
TYPED_TEST(FieldsReferenceBoth, ScalingDownByEveryPowerMatchesTheGeneralQuotient) {
  std::mt19937_64 rng(29);
  for (int n = 1; n <= 38; ++n) {
    const Float48& power = Fields::kFloat48Powers.powers[n];
    const uint64_t divisor = Fields::Float48Significand(power);
    std::vector<uint64_t> dividends = {
        kOne,    kOne + 1,    2 * kOne - 1, 2 * kOne - 2,    divisor - 1,
        divisor, divisor + 1, divisor / 2,  divisor / 2 + 1, (divisor + 1) / 2 + kOne / 2};
    for (int i = 0; i < 3000; ++i) dividends.push_back(kOne + (rng() & (kOne - 1)));
    for (int i = 0; i < 300; ++i) dividends.push_back(2 * kOne - 1 - (rng() & 0xFFFF));
    for (uint64_t a : dividends) {
      if (a < kOne || a >= 2 * kOne) continue;
      const Real v{rng() % 2 == 0, 100 + static_cast<int>(rng() % 60), a};
      Float48 scaled = ToBytes(v), quotient;
      bool scaledOverflow = false, quotientOverflow = false;
      TypeParam::Float48Scale(scaled, static_cast<int16_t>(-n), scaledOverflow);
      Fields::Float48Divide(ToBytes(v), power, quotient, quotientOverflow);
      ASSERT_EQ(Hex(quotient), Hex(scaled)) << Hex(ToBytes(v)) << " / 10^" << n;
      ASSERT_EQ(quotientOverflow, scaledOverflow);
    }
  }
}

// The fast paths' printing scales a value to 1 <= w < 10 in one piece (Float48ScaledFixed): the
// same as Float48Scale and, below 1, Float48Times10, for every power, with the quotient's hardest
// significands, both signs, and exponents on both sides of the tenfold step.
// Printing's scaling of the value of `significand` (leading 1 at bit 39) and `exponent` (its
// byte) by 10^n against Float48Scale and, below 1, Float48Times10; false, untested, where one
// step does not bring it to 1 <= w < 10 (printing's estimate of the exponent always does).
bool ScalesForPrintingAsScaleAndTimesTen(uint64_t significand, int exponent, int n,
                                         bool& wantTenfold) {
  const Real v{significand % 2 == 0, exponent, significand};
  Float48 w = ToBytes(Real{false, exponent, significand});
  bool overflow = false;
  Fields::Float48Scale(w, static_cast<int16_t>(n), overflow);
  if (overflow || Fields::Float48IsZero(w)) return false;
  wantTenfold = Fields::Float48Exponent(w) < 0;
  if (wantTenfold) Fields::Float48Times10(w, overflow);
  if (Fields::Float48Exponent(w) < 0 || Fields::Float48Exponent(w) > 3) return false;
  const uint64_t want = Fields::Float48Significand(w) << Fields::Float48Exponent(w);
  if (want >= 10 * kOne) return false;
  bool tenfold = !wantTenfold;
  const uint64_t got = FastFields::Float48ScaledFixed(ToBytes(v), static_cast<int16_t>(n), tenfold);
  EXPECT_EQ(want, got) << Hex(ToBytes(v)) << " n " << n;
  EXPECT_EQ(wantTenfold, tenfold) << Hex(ToBytes(v)) << " n " << n;
  return true;
}

// The exponent bytes around the one at which 10^n brings a value to 1 <= w < 10.
int PrintingCentre(int n) { return 129 - (n * 3322 + (n < 0 ? -500 : 500)) / 1000; }

TEST(FieldsReference, ScalingForPrintingMatchesScaleAndTimesTen) {
  std::mt19937_64 rng(31);
  std::vector<uint64_t> significands = {kOne, kOne + 1, 2 * kOne - 1, 2 * kOne - 2};
  for (int i = 0; i < 300; ++i) significands.push_back(kOne + (rng() & (kOne - 1)));
  for (int i = 0; i < 50; ++i) significands.push_back(2 * kOne - 1 - (rng() & 0xFFFF));
  int tenfolds = 0, plain = 0;
  for (int n = -38; n <= 38; ++n) {
    for (int exponent = PrintingCentre(n) - 6; exponent <= PrintingCentre(n) + 6; ++exponent) {
      if (exponent < 1 || exponent > 255) continue;
      for (uint64_t significand : significands) {
        bool wantTenfold;
        if (!ScalesForPrintingAsScaleAndTimesTen(significand, exponent, n, wantTenfold)) continue;
        ASSERT_FALSE(HasFailure());
        ++(wantTenfold ? tenfolds : plain);
      }
    }
  }
  EXPECT_GT(tenfolds, 10000);
  EXPECT_GT(plain, 10000);
}

// The digits of a real go into one whole number while it stays below 2^40 (where every Float48
// step is exact); from the digit that reaches 2^40 on they are rounded step by step. Texts on
// both sides of 2^40 = 1099511627776, with the point in every place, against the step-by-step
// reading.
TYPED_TEST(FieldsReferenceBoth, DigitsAroundTwoToTheFortyReadAsStepByStep) {
  const std::vector<std::string> digitStrings = {
      "1099511627775", "1099511627776", "1099511627777", "1099511627785", "10995116277759",
      "109951162777", "109951162778", "999999999999", "9999999999999", "1000000000000",
      "0001099511627776", "12345678", "123456789", "1234567", "99999999999999999999",
      // Past 2^40 by two digits or more, the first of them odd: two roundings in a row.
      "10995116277779", "10995116277771", "109951162777777777", "1099511627777123"};
  for (const std::string& digits : digitStrings) {
    for (size_t point = 0; point <= digits.size() + 1; ++point) {
      std::string number = digits;
      if (point <= digits.size()) number.insert(point, ".");
      for (const char* tail : {"", "e3", "e-7", "x"}) {
        for (const char* front : {"", " ", "  -", "+"}) {
          const std::string s = front + number + tail;
          ASSERT_NO_FATAL_FAILURE(ExpectParseRealAsReference<TypeParam>(s));
        }
      }
    }
  }
}

// The bit length of a 128-bit number.
int BitLength(unsigned __int128 v) {
  const uint64_t high = static_cast<uint64_t>(v >> 64), low = static_cast<uint64_t>(v);
  return high != 0 ? 128 - __builtin_clzll(high) : low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// Whether x = whole + fraction (fraction = rest / divisor, below 1; rest 0 for a whole x, of more
// than 53 bits) is no midpoint of the 40-bit values but rounds onto one as a double (53 bits, to
// even).
bool RoundsOntoAMidpoint(unsigned __int128 whole, unsigned __int128 rest) {
  const int bits = BitLength(whole);
  if (bits <= 53) return false;
  const int below = bits - 53;
  const unsigned __int128 unit = static_cast<unsigned __int128>(1) << below;
  unsigned __int128 kept = whole >> below;
  const unsigned __int128 cut = whole & (unit - 1);
  if (cut > unit / 2 || (cut == unit / 2 && (rest != 0 || (kept & 1) != 0))) ++kept;
  return (static_cast<uint64_t>(kept) & 0x1FFF) == 0x1000 && (cut != 0 || rest != 0);
}

// Whole numbers times and divided by 10^n whose exact value is no midpoint of the 40-bit values
// but rounds onto one as a double (the product or quotient by the power's 40-bit significand, of
// more than 53 bits, found by search), for every power of a one-step scaling, and whole numbers
// whose product is a midpoint itself (an odd whole times 5^n of 41 bits): the reading must round
// each as the step-by-step reading does, whichever way a faster path computes it.
TYPED_TEST(FieldsReferenceBoth, MidpointsOfTheFortyBitValuesReadAsStepByStep) {
  const uint64_t twoToTheForty = uint64_t(1) << 40;
  std::mt19937_64 rng(37);
  uint64_t five = 1;
  int nearMidpoints = 0;
  for (int n = 1; n <= 36; ++n) {
    std::vector<std::string> texts;
    if (n <= 17) {
      five *= 5;
      const uint64_t least = (twoToTheForty + five - 1) / five;
      for (uint64_t w = least | 1; w < least + 12 && w < twoToTheForty; w += 2)
        texts.push_back(std::to_string(w) + "e" + std::to_string(n));
    }
    const uint64_t power = Fields::Float48Significand(Fields::kFloat48Powers.powers[n]);
    int products = 0, quotients = 0;
    for (int tries = 0; tries < 3000000 && (products < 6 || quotients < 6); ++tries) {
      const uint64_t w = 1 + rng() % (twoToTheForty - 1);
      const unsigned __int128 numerator = static_cast<unsigned __int128>(w) << 64;
      if (products < 6 && RoundsOntoAMidpoint(static_cast<unsigned __int128>(w) * power, 0)) {
        texts.push_back(std::to_string(w) + "e" + std::to_string(n));
        ++products;
      }
      if (quotients < 6 && RoundsOntoAMidpoint(numerator / power, numerator % power)) {
        texts.push_back(std::to_string(w) + "e-" + std::to_string(n));
        ++quotients;
      }
    }
    nearMidpoints += products + quotients;
    for (const std::string& t : texts)
      ASSERT_NO_FATAL_FAILURE(ExpectParseRealAsReference<TypeParam>(t)) << t;
  }
  EXPECT_GT(nearMidpoints, 300);
}

// Whether a number of more than 53 bits, whole the part of it above 1, lies within one unit of a
// double's last place of a midpoint of the 40-bit values.
bool NearAMidpoint(unsigned __int128 whole) {
  const int bits = BitLength(whole);
  if (bits <= 53) return false;
  const uint64_t low = static_cast<uint64_t>(whole >> (bits - 53)) & 0x1FFF;
  return low == 0x0FFF || low == 0x1000;
}

// Quotients by 10^n whose exact value lies within a few units of a double's last place of a
// midpoint of the 40-bit values, where a product by the reciprocal's double may fall on the other
// side of it; for every power, and for the values below 10^-36, scaled in two steps, quotients
// whose second step (from the first's rounded value) lies there.
TYPED_TEST(FieldsReferenceBoth, QuotientsNearTheMidpointsReadAsStepByStep) {
  const uint64_t twoToTheForty = uint64_t(1) << 40;
  std::mt19937_64 rng(41);
  const uint64_t tenToTheMinus36 = Fields::Float48Significand(Fields::kFloat48Powers.powers[36]);
  int found = 0;
  for (int n = 1; n <= 38; ++n) {
    const uint64_t power = Fields::Float48Significand(Fields::kFloat48Powers.powers[n]);
    std::vector<std::string> texts;
    int one = 0, two = 0;
    for (int tries = 0; tries < 3000000 && (one < 40 || two < 20); ++tries) {
      const uint64_t w = 1 + rng() % (twoToTheForty - 1);
      if (one < 40 && NearAMidpoint((static_cast<unsigned __int128>(w) << 64) / power)) {
        texts.push_back(std::to_string(w) + "e-" + std::to_string(n));
        ++one;
      }
      // The first step's significand (its exact quotient rounded once to 40 bits, the half up),
      // then the second step's quotient.
      const unsigned __int128 once = (static_cast<unsigned __int128>(w) << 64) / tenToTheMinus36;
      if (two < 20 && BitLength(once) > 41) {
        uint64_t first = (static_cast<uint64_t>(once >> (BitLength(once) - 41)) + 1) >> 1;
        if (first == twoToTheForty) first >>= 1;
        if (NearAMidpoint((static_cast<unsigned __int128>(first) << 64) / power)) {
          texts.push_back(std::to_string(w) + "e-" + std::to_string(36 + n));
          ++two;
        }
      }
      // And the first step itself near a midpoint, for the two steps.
      if (n == 38 && NearAMidpoint(once))
        texts.push_back(std::to_string(w) + "e-" + std::to_string(36 + 1 + rng() % 38));
    }
    found += one + two;
    for (const std::string& t : texts)
      ASSERT_NO_FATAL_FAILURE(ExpectParseRealAsReference<TypeParam>(t)) << t;
  }
  EXPECT_GT(found, 1500);
}

// Printing's scaling where the exact product or quotient of a value's significand by 10^n lies
// within a unit of a double's last place of a midpoint of the 40-bit values, where the product by
// the power's double or its reciprocal's may fall on the other side of it: for every power, at
// the exponent bytes that bring w into 1..10.
TEST(FieldsReference, ScalingForPrintingNearTheMidpointsMatchesScaleAndTimesTen) {
  std::mt19937_64 rng(43);
  int checked = 0;
  for (int n = -38; n <= 38; ++n) {
    const uint64_t power =
        Fields::Float48Significand(Fields::kFloat48Powers.powers[n < 0 ? -n : n]);
    int found = 0;
    for (int tries = 0; tries < 3000000 && found < 20; ++tries) {
      const uint64_t significand = kOne + (rng() & (kOne - 1));
      const unsigned __int128 exact =
          n >= 0 ? static_cast<unsigned __int128>(significand) * power
                 : (static_cast<unsigned __int128>(significand) << 64) / power;
      if (!NearAMidpoint(exact)) continue;
      ++found;
      for (int exponent = PrintingCentre(n) - 2; exponent <= PrintingCentre(n) + 2; ++exponent) {
        bool tenfold;
        checked += ScalesForPrintingAsScaleAndTimesTen(significand, exponent, n, tenfold);
        ASSERT_FALSE(HasFailure());
      }
    }
  }
  EXPECT_GT(checked, 3000);
}

// Bytes of a CountedString past its length are not part of it, whatever they hold: they stop a
// number, a field and a run of blanks. And a number field may end at the very end of the storage.
TYPED_TEST(FieldsReferenceBoth, BytesPastTheLengthAreNeverPartOfANumber) {
  const std::vector<std::string> texts = {"1",        "12",   "1.5",    "3.14159",    "1e5",
                                          "1.5e-3",   "-2.5", "123456", "1e-1",       ".5",
                                          "1234567.", "7",    "$1F",    "12345678901"};
  for (const std::string& t : texts) {
    for (const std::string filler : {"9", ".", "e", " ", ",", "0", "9 ", "x,", " 5", ".1e"}) {
      CountedString c = Counted(t);
      for (size_t k = t.size(); k < 255; ++k)
        c.chars[k] = static_cast<uint8_t>(filler[k % filler.size()]);
      ParsedReal want = RefParseReal(t);
      Float48 got;
      int16_t error;
      TypeParam::ParseReal(c, got, error);
      EXPECT_EQ(want.error, error) << '"' << t << "\" then " << filler;
      EXPECT_EQ(Hex(ToBytes(want.value)), Hex(got)) << '"' << t << "\" then " << filler;
      Parsed wantInteger = RefParseInteger(t);
      int32_t integer;
      TypeParam::ParseInteger(c, integer, error);
      EXPECT_EQ(wantInteger.error, error) << '"' << t << "\" then " << filler;
      EXPECT_EQ(wantInteger.value, integer) << '"' << t << "\" then " << filler;
      // And as the fields of a line, with the same bytes behind it.
      for (const std::string& l :
           {"w " + t + " " + t, "w," + t + "," + t + ",", t + "  " + t + " "}) {
        CountedString clean = Counted(l), dirty = clean;
        for (size_t k = l.size(); k < 255; ++k)
          dirty.chars[k] = static_cast<uint8_t>(filler[k % filler.size()]);
        CountedString cleanWord, dirtyWord;
        int16_t cleanPos = 1, dirtyPos = 1, cleanInt = 7, dirtyInt = 7;
        Float48 cleanReal = {}, dirtyReal = {};
        TypeParam::NextField(clean, cleanWord, cleanPos);
        TypeParam::NextField(dirty, dirtyWord, dirtyPos);
        EXPECT_EQ(Text(cleanWord), Text(dirtyWord)) << '"' << l << "\" then " << filler;
        TypeParam::GetIntField(clean, cleanInt, cleanPos);
        TypeParam::GetIntField(dirty, dirtyInt, dirtyPos);
        EXPECT_EQ(cleanInt, dirtyInt) << '"' << l << "\" then " << filler;
        if (cleanPos > 0) TypeParam::GetRealField(clean, cleanReal, cleanPos);
        if (dirtyPos > 0) TypeParam::GetRealField(dirty, dirtyReal, dirtyPos);
        EXPECT_EQ(Hex(cleanReal), Hex(dirtyReal)) << '"' << l << "\" then " << filler;
        EXPECT_EQ(cleanPos, dirtyPos) << '"' << l << "\" then " << filler;
      }
    }
  }
  for (const std::string& t : texts) {
    // The same text as the last field of a full line.
    std::string line = std::string(254 - t.size(), ' ') + "w " + t;
    line = line.substr(line.size() - 255);
    CountedString full = Counted(line);
    ASSERT_EQ(255, full.length);
    CountedString word;
    int16_t pos = 1;
    TypeParam::NextField(full, word, pos);
    Float48 got = {};
    TypeParam::GetRealField(full, got, pos);
    ParsedReal want = RefParseReal(t);
    EXPECT_EQ(want.error != 0 ? -256 : 256, pos) << '"' << t << '"';
    EXPECT_EQ(Hex(ToBytes(want.value)), Hex(got)) << '"' << t << '"';
  }
}

// Up to ten decimal digits within the 32-bit range, with a minus or not, are read on a fast path;
// an eleventh digit, a number out of range, a plus, a blank, a "$" or anything after the digits
// take the slow path. Both sides of each of those lines, for both variants.
TYPED_TEST(FieldsReferenceBoth, IntegersOnBothSidesOfTheFastPath) {
  for (const char* digits : {"0",
                             "7",
                             "99",
                             "100",
                             "999",
                             "1000",
                             "12345678",
                             "123456789",
                             "999999999",
                             "1000000000",
                             "2147483647",
                             "2147483648",
                             "4294967295",
                             "0000000001",
                             "000000000012",
                             "268435455",
                             "2684354560",
                             "2147483649",
                             "9999999999",
                             "00000000001",
                             "21474836470",
                             "18446744073709551617",
                             "1x23456789",
                             "x234567890",
                             "123x56789",
                             "1234567x90",
                             "1x3"}) {
    for (const char* front : {"", "-", "+", " ", " -", "--", "$"}) {
      for (const char* back : {"", " ", "x", "0"})
        ASSERT_NO_FATAL_FAILURE(
            ExpectIntegerAsReference<TypeParam>(front + std::string(digits) + back));
    }
  }
  // Hexadecimal: up to eight digits on the fast path, nine and more (where the limit of 2^28
  // before a digit starts to count) on the slow path.
  for (const char* digits :
       {"0", "f", "aBcDeF0", "FFFFFFF", "0FFFFFFF", "FFFFFFFF", "10000000", "1FFFFFFF", "7FFFFFFF",
        "80000000", "100000000", "0000000A", "00000000A", "", "g", "1g", "12345678x"}) {
    for (const char* front : {"$", "-$", "+$", " $", "$$", "-"}) {
      for (const char* back : {"", " ", "x", "0", "F"})
        ASSERT_NO_FATAL_FAILURE(
            ExpectIntegerAsReference<TypeParam>(front + std::string(digits) + back));
    }
  }
  // Every byte in and around the letters and digits, as a field of one to eight: the host reads
  // them as one word and tests all its bytes at once.
  for (int byte = 1; byte <= 255; ++byte) {
    for (const char* around : {"$%c", "$1%c", "$%cF", "$9a%c0000", "$abcdef1%c", "-$%c", "-$%c1F",
                               "%c123", "12%c4", "-%c234567", "1234567%c", "%c$12"}) {
      char text[16];
      snprintf(text, sizeof text, around, byte);
      ASSERT_NO_FATAL_FAILURE(ExpectIntegerAsReference<TypeParam>(text));
    }
  }
  // A field at the end of a full line, where eight bytes from its first digit may pass the
  // line's storage and the host reads it byte by byte: the bytes past the line (digits here) are
  // no part of it.
  for (const char* text : {"$1", "$fF", "$7FFF", "$8000", "-$ABCDEF12", "$123456789", "$12g",
                           "1234", "-123", "-1234567", "12345678", "-$FFF", "$FFFFFFF"}) {
    for (size_t behind = 0; behind <= 10; ++behind) {
      const std::string field(text);
      const std::string line = std::string(255 - behind - field.size() - 2, ' ') + "w " + field;
      CountedString full = Counted(line);
      for (size_t k = line.size(); k < 255; ++k) full.chars[k] = 'F';
      CountedString word;
      int16_t pos = 1, wantPos = 1;
      TypeParam::NextField(full, word, pos);
      Fields::NextField(full, word, wantPos);
      int16_t got = 777, want = 777;
      TypeParam::GetIntField(full, got, pos);
      Fields::GetIntField(full, want, wantPos);
      ASSERT_EQ(want, got) << text << " " << behind;
      ASSERT_EQ(wantPos, pos) << text << " " << behind;
    }
  }
}

// A real of up to 19 digits whose whole number (point left out) is below 2^40, with a point or not
// and an exponent of one or two decimal digits or none, scaled by 10^-74 or more, is read on a
// fast path; the rest, and an overflow, take the slow path. Both sides of each of those lines.
TYPED_TEST(FieldsReferenceBoth, RealsOnBothSidesOfTheFastPath) {
  for (const char* digits : {"1",
                             "5.",
                             ".5",
                             "3.14159",
                             "123456789012",
                             "1234567890123",
                             "12345678901.2",
                             "0.00000000001",
                             "999999999999",
                             "17",
                             "0",
                             "00000000000000001",
                             "1099511627775",
                             "1099511627776",
                             "109951162777.5",
                             "0.000000001099511627775",
                             "0000000000000000001",
                             "00000000000000000001",
                             "9999999999999999999",
                             "18446744073709551617",
                             "1..5",
                             "1.5.",
                             "..5"}) {
    for (const char* exponent : {"",     "e0",   "E5",   "e+7",  "e-9",  "e38", "e37", "e39",
                                 "e-36", "e-37", "e-24", "e-25", "e-26", "e63", "e64", "e-63",
                                 "e-64", "e005", "e$A",  "e",    "e-",   "e99", "e1x"}) {
      for (const char* front : {"", "-", "+", " "}) {
        const std::string s = front + std::string(digits) + exponent;
        ASSERT_NO_FATAL_FAILURE(ExpectParseRealAsReference<TypeParam>(s));
      }
    }
  }
}

// The digits behind a point are read 16 at most in one go, from a window of the 16 bytes behind
// it that lies within the line; a longer fraction, or one whose window would pass the line's
// end, takes the byte-by-byte way. Fractions of up to 18 digits on both sides of those limits,
// with bytes that are digits, a point or an "e" behind the text, alone and as the last field of
// a line that ends at every distance from the storage's end.
TYPED_TEST(FieldsReferenceBoth, FractionsOnBothSidesOfTheWordReading) {
  const std::string digits = "123456789012345678";
  for (size_t n = 0; n <= digits.size(); ++n) {
    for (const char* whole : {"", "0", "7", "-31"}) {
      for (const char* tail : {"", "e-5", "e12", "x"}) {
        const std::string t = whole + ("." + digits.substr(0, n)) + tail;
        ASSERT_NO_FATAL_FAILURE(ExpectParseRealAsReference<TypeParam>(t));
        const ParsedReal want = RefParseReal(t);
        for (const std::string filler : {"9", ".", "e"}) {
          CountedString c = Counted(t);
          for (size_t k = t.size(); k < 255; ++k) c.chars[k] = static_cast<uint8_t>(filler[0]);
          Float48 got;
          int16_t error;
          TypeParam::ParseReal(c, got, error);
          ASSERT_EQ(want.error, error) << '"' << t << "\" then " << filler;
          ASSERT_EQ(Hex(ToBytes(want.value)), Hex(got)) << '"' << t << "\" then " << filler;
        }
        for (size_t behind = 0; behind <= 20; ++behind) {
          const std::string line = std::string(255 - behind - t.size() - 2, ' ') + "w " + t;
          CountedString full = Counted(line + std::string(behind, ' '));
          full.length = static_cast<uint8_t>(line.size());
          for (size_t k = line.size(); k < 255; ++k) full.chars[k] = '9';
          CountedString word;
          int16_t pos = 1;
          TypeParam::NextField(full, word, pos);
          Float48 got = {};
          TypeParam::GetRealField(full, got, pos);
          const int16_t last = static_cast<int16_t>(line.size() + 1);
          ASSERT_EQ(want.error != 0 ? -last : last, pos) << '"' << t << "\" " << behind;
          ASSERT_EQ(Hex(ToBytes(want.value)), Hex(got)) << '"' << t << "\" " << behind;
        }
      }
    }
  }
}

// The host reads a fraction's exponent from the text's last four bytes, which for a short text
// reach the bytes ahead of it in the line, and the length byte ahead of the line's first: bytes
// there that would make an exponent ("e", a sign, digits) are never part of the number. Texts
// with and without an exponent, each at the line's start and behind every prefix, as a field
// read where it stands, against the reference of the field alone.
TEST(FieldsReference, AFractionsExponentIsReadFromTheTextsOwnBytes) {
  for (const char* text : {".5",
                           "5.",
                           "1.5",
                           "-.5",
                           "-1.5",
                           "12.5",
                           "1.25",
                           "0.5e5",
                           "1.5e-5",
                           "1.5E+5",
                           "1.5e55",
                           "1.5e-55",
                           ".5e1",
                           "5.e1",
                           "1.5e",
                           "1.5e-",
                           "1.5e+",
                           "1.5ee5",
                           "1.5e5e5",
                           "1.5x5",
                           "1.5-5",
                           "1.5+55",
                           "1.5e64",
                           "1.5e-64",
                           "1.e-5",
                           ".e5",
                           "1.5e1x",
                           "1.5e005",
                           "1.23456789012e-30",
                           "9.99999999999e29",
                           "1.2345678901234567e5",
                           "1.23456789012345678e5"}) {
    const ParsedReal want = RefParseReal(text);
    for (const char* prefix : {"", "e", "E", "e-", "e+", "e5", "1e", "1.5e-", "1.5e-5", "-", "5"}) {
      const std::string line = std::string(prefix) + text;
      // The length byte among the four: 'e' and 'E' as a line's length, too.
      for (const uint8_t length : {uint8_t(line.size()), uint8_t('e'), uint8_t('E')}) {
        CountedString c = Counted(line);
        c.length = std::max(length, uint8_t(line.size()));
        const uint8_t first = static_cast<uint8_t>(strlen(prefix)), count = uint8_t(strlen(text));
        Float48 got = {}, reference = {};
        int16_t error = 0, referenceError = 0;
        FastFields::ParseReal(c, first, count, got, error);
        Fields::ParseReal(c, first, count, reference, referenceError);
        ASSERT_EQ(Hex(reference), Hex(got)) << prefix << "|" << text << " length " << int(length);
        ASSERT_EQ(referenceError, error) << prefix << "|" << text << " length " << int(length);
        ASSERT_EQ(Hex(ToBytes(want.value)), Hex(got)) << prefix << "|" << text;
        ASSERT_EQ(want.error == 0, error == 0) << prefix << "|" << text;
      }
    }
  }
}

// A fraction of nine to sixteen digits is valued as its first count - 8 digits (the first eight's
// value cut by one product, ceil(2^63 / 10^k) for a cut of k digits) and its last eight. The
// cut for every k against the quotient on both sides of each multiple of 10^k that matters, and
// fractions of every such count whose first and last digits sit on those sides, as parsed.
TEST(FieldsReference, AFractionsLeadingDigitsAreCutFromItsFirstEight) {
  for (int32_t k = 0; k < 8; ++k) {
    const uint64_t power = FastFields::kPowersOfTen[k];
    for (const uint64_t q : {uint64_t(0), uint64_t(1), uint64_t(9), uint64_t(10),
                             99999999 / power - 1, 99999999 / power}) {
      for (const uint64_t x : {q * power, q * power + power - 1, q * power + power / 2}) {
        if (x > 99999999) continue;
        const uint64_t cut = static_cast<uint64_t>(
            static_cast<unsigned __int128>(x * 2) * FastFields::kLeadFactors.values[k] >> 64);
        ASSERT_EQ(x / power, cut) << x << " cut by 10^" << k;
      }
    }
  }
  for (size_t count = 9; count <= 16; ++count) {
    for (const char* lead : {"0", "9", "1", "5"}) {
      for (const char* last : {"0", "9", "1"}) {
        for (const char* fill : {"0", "9"}) {
          std::string fraction = lead + std::string(count - 2, fill[0]) + last;
          for (const char* text : {"0.", "7.", "."}) {
            for (const char* exponent : {"", "e-5", "E+12", "e-30"}) {
              ASSERT_NO_FATAL_FAILURE(
                  ExpectParseRealAsReference<FastVariant>(text + fraction + exponent));
            }
          }
        }
      }
    }
  }
}

}  // namespace
