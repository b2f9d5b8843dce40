// The echo loop: each line is read, split into its three fields and printed back in columns.
#include "demo/EchoLoop.h"

#include "console/TextConsole.h"
#include "echo/EchoLine.h"
#include "graphinput/LineEditor.h"

namespace Demo {

namespace {
constexpr CountedText kPrompt("Строка, целое, вещественное: ");
static_assert(kPrompt.length == 29);

// The loop's variables live for the whole run; the integer and the real start at 0 with the
// program.
CountedString InputLine;
uint8_t EscPressed;
int16_t ScanPos;
CountedString WordField;
int16_t IntValue;
Float48 RealValue;
}  // namespace

void EchoLoop() {
  for (;;) {
    // The editor takes the BIOS cursor as the start of the line, so the prompt must be out.
    TextConsole::WriteText(kPrompt);
    TextConsole::FlushText();
    GraphInput::ReadLine(InputLine, EscPressed);
    if (EscPressed) return;
    TextConsole::WriteNewLine();
    Echo::ScanEchoFields(InputLine, WordField, IntValue, RealValue, ScanPos);
    CountedString numbers;
    Echo::FormatEchoNumbers(IntValue, RealValue, numbers);
    TextConsole::WriteText(WordField);
    TextConsole::WriteText(numbers);
    TextConsole::WriteNewLine();
  }
}

}  // namespace Demo
