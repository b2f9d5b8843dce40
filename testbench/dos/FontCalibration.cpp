// CALIB.EXE: shows every character code in known cells, first in the CGA 640x200 mode (codes
// 0-127, the BIOS font), then in the 80x25 text mode (codes 0-255), so that the end-to-end bench
// learns the emulator's glyphs at test time instead of keeping a copy of its font.
#include "platform/Bios.h"
#include "platform/Runtime.h"
#include "platform/dos/Registers.h"

namespace {

constexpr uint8_t kGraphicsMode = 6;
constexpr uint8_t kTextMode = 3;
constexpr uint8_t kDoneMark = '#';

// INT 10h AH=09h draws the glyph of any code, control codes included, where teletype output
// would act on them instead.
void ShowCode(uint8_t code, uint8_t colour) {
  // Codes in rows of 32, every other column, from the third row on: the bench reads them back
  // from the same cells (fontcal.py).
  Bios::SetCursorPosition(0, 2 + code / 32, 2 * (code % 32));
  Registers r = OurRegisters();
  r.ah = 0x09;
  r.al = code;
  r.bl = colour;
  r.cx = 1;
  IntCall(0x10, &r, &r);
}

// INT 10h AH=01h: CH bit 5 hides the text-mode cursor, which would cover part of a glyph.
void HideCursor() {
  Registers r = OurRegisters();
  r.ah = 0x01;
  r.ch = 0x20;
  IntCall(0x10, &r, &r);
}

// The bench takes its screenshot while the program waits here.
void ShowAll(uint8_t mode, unsigned codes, uint8_t colour) {
  Bios::SetVideoMode(mode);
  HideCursor();
  for (unsigned c = 0; c < codes; ++c) ShowCode(static_cast<uint8_t>(c), colour);
  // Drawn last, in the top left cell: the bench waits for it before its screenshot.
  Bios::SetCursorPosition(0, 0, 0);
  Registers r = OurRegisters();
  r.ah = 0x09;
  r.al = kDoneMark;
  r.bl = colour;
  r.cx = 1;
  IntCall(0x10, &r, &r);
  Bios::SetCursorPosition(0, 24, 79);
  Bios::ReadKeystroke();
}

}  // namespace

void ProgramMain() {
  ShowAll(kGraphicsMode, 128, 1);
  ShowAll(kTextMode, 256, 0x07);
}

void ProgramExit(uint8_t exitCode) { Runtime::Terminate(exitCode); }
