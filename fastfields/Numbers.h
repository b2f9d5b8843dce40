// The host's fast paths of fields/Numbers.h: the same conversions, the same results, bit for bit.
// The usual texts and widths are read and written in whole words (digits eight at a time, in
// pairs from a table, runs found by SSE2 masks); anything else falls back to Fields::, the
// reference conversions. Host programs only: the tables and the word-wide code would not fit the
// DOS program.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/Float48.h"

namespace FastFields {

// Fields::ParseInteger and Fields::ParseReal, of a whole text or of a field where it stands.
void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition);
void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition);
void ParseInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                  int16_t& errorPosition);
void ParseReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
               int16_t& errorPosition);

// Fields::FormatInteger, FormatReal, AppendInteger and AppendReal.
void FormatInteger(int32_t value, int16_t width, CountedString& text);
void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);
void AppendInteger(int32_t value, int16_t width, CountedString& text);
void AppendReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);
// Fields::FormatInteger of a 16-bit value (the echo's integer), for which a width of 8 to 16
// columns holds every digit and sign in one word: no loop over the digits, no branch on their
// count.
void FormatShortInteger(int16_t value, int16_t width, CountedString& text);

}  // namespace FastFields
