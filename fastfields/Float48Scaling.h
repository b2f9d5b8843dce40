// The host's fast paths of scaling a Float48 by a power of ten: one multiplication by the power's
// significand or by its reciprocal, in place of fields/'s product or quotient of two values, and
// the steps that parsing and printing take in a row fused into one. Each gives the bits of the
// fields/ steps named with it.
#pragma once

#include <stdint.h>

#include "fields/Float48.h"

namespace FastFields {

// Fields::Float48Scale: value × 10^n for n >= 0, value ÷ 10^-n for n < 0 (n = -38..38).
void Float48Scale(Float48& value, int16_t n, bool& overflow);
// whole × 10^n for a whole number below 2^40 and n = -74..38, below 10^-36 in two steps (by
// 10^-36, then by the rest), the result negated if `negative`: the bits of Fields::
// Float48ScaleWhole, Float48Scale and Float48Negate in turn, without a value in memory between
// them. Returns whether a step overflowed.
bool Float48ScaleWholeSigned(uint64_t whole, int16_t n, bool negative, Float48& result);
// For printing: |value| × 10^n rounded as Float48Scale rounds it and, if that is below 1, times
// ten rounded once more (`tenfold`), as w × 2^39. The result must lie within 1 and 10 then.
uint64_t Float48ScaledFixed(const Float48& value, int16_t n, bool& tenfold);

}  // namespace FastFields
