// The echo of one input line: the word, then the integer and the real in fixed columns.
//
// The one statement of the echo's fields and columns, for every program that echoes a line: the
// echo loop of DEMO.EXE, the host's fieldecho (through EchoStream.h) and FECHO.EXE, so that all
// of them print the same bytes.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "fields/FieldScanner.h"
#include "fields/Float48.h"
#include "fields/Numbers.h"

namespace Echo {

// Columns of the echo line.
constexpr int16_t kEchoIntegerWidth = 10;
constexpr int16_t kEchoRealWidth = 10;
constexpr int16_t kEchoDecimals = 4;

// The scan of one echoed line: from position 1 the word, then while the position stays
// positive the integer and the real. Numbers the line does not hold keep their earlier values.
void ScanEchoFields(const CountedString& line, CountedString& word, int16_t& intValue,
                    Float48& realValue, int16_t& pos);

// The echo line behind its word: the integer in 10 columns, then the real in 10 columns with 4
// decimals, as one text (at most 63 bytes). The word goes out on its own before it, because a
// word of up to 255 bytes and the numbers together need not fit one CountedString.
void FormatEchoNumbers(int16_t integerValue, const Float48& realValue, CountedString& text);

// The line as fields/'s scanner takes it: itself.
inline const CountedString& SameLine(const CountedString& line) { return line; }

// The echo line as a host's echo of a whole stream makes it (EchoStream.h), with the field
// scanner's and the conversions' functions given: FindField, GetIntField, GetRealField,
// FormatInteger and FormatReal, either fields/'s or the host's fast paths (fastfields/), which
// give the same bytes. The scanner's functions take the line as `mapLine` makes it of the
// CountedString, once a line: the line itself, or a view of it that a fast scanner finds the
// fields of sooner.
template <auto findField, auto getIntField, auto getRealField, auto formatInteger, auto formatReal,
          auto mapLine = SameLine>
struct EchoLineOf {
  // The scan of ScanEchoFields with the word left where it stands: `wordStart` and `wordCount`
  // locate it in the line (0-based), which spares the echo a copy of every word.
  static void FindEchoFields(const CountedString& line, int16_t& wordStart, int16_t& wordCount,
                             int16_t& intValue, Float48& realValue, int16_t& pos) {
    const auto& scanned = mapLine(line);
    pos = 1;
    wordStart = 0;
    wordCount = 0;
    findField(scanned, pos, wordStart, wordCount);
    if (pos > 0) getIntField(scanned, intValue, pos);
    if (pos > 0) getRealField(scanned, realValue, pos);
  }
  // The columns of FormatEchoNumbers one by one, for an echo that keeps the real's text while
  // the real stays the same: FormatEchoNumbers is the first followed by the second.
  static void FormatEchoInteger(int16_t integerValue, CountedString& text) {
    formatInteger(integerValue, kEchoIntegerWidth, text);
  }
  static void FormatEchoReal(const Float48& realValue, CountedString& text) {
    formatReal(realValue, kEchoRealWidth, kEchoDecimals, text);
  }
};

// The echo line with fields/'s reference conversions.
using ReferenceEchoLine = EchoLineOf<Fields::FindField, Fields::GetIntField, Fields::GetRealField,
                                     Fields::FormatInteger, Fields::FormatReal>;

}  // namespace Echo
