// The program's one text channel: DOS standard output (handle 1) and input (handle 0).
//
// Output collects in a 128-byte buffer that goes to DOS when full and, when handle 1 is the
// screen, whenever an output statement is closed (WriteNewLine or FlushText).
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace TextConsole {

// Run-time set-up: opens input and output (asks DOS once whether handle 1 is a device).
void OpenText();
// At exit: pending output is written; handles 0 and 1 stay open.
void CloseText();

void WriteText(const CountedString& text);
void WriteBytes(const uint8_t* bytes, uint16_t count);
template <unsigned N>
void WriteText(const CountedText<N>& text) {
  WriteBytes(text.chars, text.length);
}
void WriteChar(uint8_t c);
// CR LF, then FlushText.
void WriteNewLine();
void FlushText();

// The first byte of the next input line (empty for an empty line, Ctrl-Z or end of input);
// the rest of the line, its CR LF included, is read and dropped.
void ReadFirstChar(CountedString& answer);

}  // namespace TextConsole
