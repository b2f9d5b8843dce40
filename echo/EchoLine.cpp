// The echo line's fields and columns.
#include "echo/EchoLine.h"

#include "fields/FieldScanner.h"
#include "fields/Numbers.h"

namespace Echo {

void ScanEchoFields(const CountedString& line, CountedString& word, int16_t& intValue,
                    Float48& realValue, int16_t& pos) {
  pos = 1;
  Fields::NextField(line, word, pos);
  if (pos > 0) Fields::GetIntField(line, intValue, pos);
  if (pos > 0) Fields::GetRealField(line, realValue, pos);
}

void FormatEchoNumbers(int16_t integerValue, const Float48& realValue, CountedString& text) {
  text.length = 0;
  Fields::AppendInteger(integerValue, kEchoIntegerWidth, text);
  Fields::AppendReal(realValue, kEchoRealWidth, kEchoDecimals, text);
}

}  // namespace Echo
