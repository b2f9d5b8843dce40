// Text to numbers and back: 32-bit integers and Float48 reals, in the forms the echo shows.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/Float48.h"

namespace Fields {

// Each gives the value and the 1-based position of the first character it could not use (the
// length + 1 when it used them all, 0 when the whole text is a number); on an error the value is
// 0. Leading blanks are skipped, trailing ones are errors.
void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition);
void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition);
// The same for the `count` bytes of `line` from its 0-based position `first` (first + count at
// most 255): a field read where it stands, its positions counted from the field's start.
void ParseInteger(const CountedString& line, uint8_t first, uint8_t count, int32_t& value,
                  int16_t& errorPosition);
void ParseReal(const CountedString& line, uint8_t first, uint8_t count, Float48& value,
               int16_t& errorPosition);

// Right-aligned in `width` columns with blanks in front; a longer text is never cut.
void FormatInteger(int32_t value, int16_t width, CountedString& text);
// Fixed point with `decimals` places (at most 11 count), never more than 11 significant digits.
void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);

// The same, appended to what `text` already holds.
void AppendInteger(int32_t value, int16_t width, CountedString& text);
void AppendReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);

}  // namespace Fields
