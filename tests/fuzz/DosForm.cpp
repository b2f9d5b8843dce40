// Compiled, like the DOS form's own sources in this binary, with the modules' namespaces renamed
// (Numbers to DosNumbers, and so on): the calls below reach the DOS form.
#include "DosForm.h"

#include "fields/FieldScanner.h"
#include "fields/Numbers.h"

namespace DosForm {

void ParseInteger(const CountedString& text, int32_t& value, int16_t& errorPosition) {
  Numbers::ParseInteger(text, value, errorPosition);
}
void ParseReal(const CountedString& text, Float48& value, int16_t& errorPosition) {
  Numbers::ParseReal(text, value, errorPosition);
}
void FormatInteger(int32_t value, int16_t width, CountedString& text) {
  Numbers::FormatInteger(value, width, text);
}
void FormatReal(const Float48& value, int16_t width, int16_t decimals, CountedString& text) {
  Numbers::FormatReal(value, width, decimals, text);
}
void NextField(const CountedString& line, CountedString& word, int16_t& pos) {
  GraphInput::NextField(line, word, pos);
}
void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
  GraphInput::GetIntField(line, value, pos);
}
void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
  GraphInput::GetRealField(line, value, pos);
}

}  // namespace DosForm
