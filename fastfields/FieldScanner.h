// The host's fast paths of fields/FieldScanner.h: the same fields, positions and values. A line's
// blanks and commas are found in a window of 32 bytes at once (SSE2), a word is copied in whole
// words and a number field is read where it stands with the fast conversions; a field whose
// window would pass the line's storage takes the slow path of Fields::.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/Float48.h"

namespace FastFields {

// Fields::FindField, NextField, GetIntField and GetRealField.
bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count);
void NextField(const CountedString& line, CountedString& word, int16_t& pos);
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos);
void GetRealField(const CountedString& line, Float48& value, int16_t& pos);

}  // namespace FastFields
