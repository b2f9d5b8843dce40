// The host's and the DOS program's forms of the conversions on the same bytes: the same value,
// bits and error position from ParseInteger and ParseReal, the same text from FormatInteger
// and FormatReal (of what was parsed, and of the input's first bytes taken as a value with
// bytes 6-7 as the width and decimals), and the same word, values and positions from the field
// scanner with the field kinds chosen by byte 0.
#include "DosForm.h"
#include "FuzzText.h"
#include "fields/FieldScanner.h"
#include "fields/Numbers.h"

namespace {

bool SameText(const CountedString& a, const CountedString& b) {
  return a.length == b.length && memcmp(a.chars, b.chars, a.length) == 0;
}

bool SameReal(const Float48& a, const Float48& b) { return memcmp(a.bytes, b.bytes, 6) == 0; }

void CheckFormats(const Float48& real, int32_t integer, int16_t width, int16_t decimals) {
  CountedString host, dos;
  Numbers::FormatReal(real, width, decimals, host);
  DosForm::FormatReal(real, width, decimals, dos);
  FUZZ_CHECK(SameText(host, dos));
  Numbers::FormatInteger(integer, width, host);
  DosForm::FormatInteger(integer, width, dos);
  FUZZ_CHECK(SameText(host, dos));
}

void CheckScanner(uint8_t kinds, const CountedString& line) {
  int16_t hostPos = 1, dosPos = 1;
  for (int call = 0; hostPos > 0 && call <= line.length; ++call) {
    const int kind = (kinds >> (2 * (call % 4))) & 3;
    if (kind == 0) {
      CountedString host, dos;
      GraphInput::NextField(line, host, hostPos);
      DosForm::NextField(line, dos, dosPos);
      FUZZ_CHECK(SameText(host, dos));
    } else if (kind == 1 || kind == 3) {
      int16_t host = 777, dos = 777;
      GraphInput::GetIntField(line, host, hostPos);
      DosForm::GetIntField(line, dos, dosPos);
      FUZZ_CHECK(host == dos);
    } else {
      Float48 host = {{1, 2, 3, 4, 5, 6}}, dos = host;
      GraphInput::GetRealField(line, host, hostPos);
      DosForm::GetRealField(line, dos, dosPos);
      FUZZ_CHECK(SameReal(host, dos));
    }
    FUZZ_CHECK(hostPos == dosPos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CountedString text = LineOf(data, size);

  int32_t hostInteger = 12345, dosInteger = 12345;
  int16_t hostError = -1, dosError = -1;
  Numbers::ParseInteger(text, hostInteger, hostError);
  DosForm::ParseInteger(text, dosInteger, dosError);
  FUZZ_CHECK(hostInteger == dosInteger && hostError == dosError);

  Float48 hostReal = {{1, 2, 3, 4, 5, 6}}, dosReal = hostReal;
  Numbers::ParseReal(text, hostReal, hostError);
  DosForm::ParseReal(text, dosReal, dosError);
  FUZZ_CHECK(SameReal(hostReal, dosReal) && hostError == dosError);

  const int16_t decimals = size > 0 ? data[0] % 14 : 4;
  CheckFormats(hostReal, hostInteger, static_cast<int16_t>(size) - 100, decimals);
  if (size >= 8) {
    Float48 raw;
    memcpy(raw.bytes, data, 6);
    int32_t integer;
    memcpy(&integer, data + 2, 4);
    CheckFormats(raw, integer, static_cast<int16_t>(data[6] << 8 | data[7]), int16_t(data[6]));
  }
  if (size > 0) CheckScanner(data[0], LineOf(data + 1, size - 1));
  return 0;
}
