// The field scanner: one field of an input line per call, with a scan position the caller owns.
//
// A field is a run of bytes holding neither a blank (20h) nor a comma. The position is 1-based;
// it becomes 0 when only blanks are left and negative (minus the position behind the field) when
// a number field is not valid. Enter each call with a position of 1 or more.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/Float48.h"

namespace Fields {

// Finds the next field from `pos` and moves `pos` past it, as NextField does: `start` and `count`
// locate it in the line (0-based). False, with `start` and `count` untouched, when pos was not
// positive; false, with `start` at the line's end, when the line is used up (pos becomes 0).
bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count);
// The next field (empty when a comma stands where it should begin); a comma right behind a
// field is taken with it.
void NextField(const CountedString& line, CountedString& word, int16_t& pos);
// The next field as an integer, of which the low 16 bits are kept; value is untouched when the
// field is empty or the line is used up, 0 when the field is not an integer.
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos);
// The same for a real.
void GetRealField(const CountedString& line, Float48& value, int16_t& pos);

}  // namespace Fields
