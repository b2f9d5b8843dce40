// The DOS program's form of the conversions and the field scanner (fields/dos/), built into the
// same binary as the host's under names of their own (DosForm.cpp and CMakeLists.txt), so that
// one target can hold the two forms to the same results.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/Float48.h"

namespace DosForm {

void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition);
void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition);
void FormatInteger(int32_t value, int16_t width, CountedString& text);
void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text);
void NextField(const CountedString& line, CountedString& word, int16_t& pos);
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos);
void GetRealField(const CountedString& line, Float48& value, int16_t& pos);

}  // namespace DosForm
