// The BIOS services of the console, and the two halves of an extended key.
#include "console/BiosConsole.h"

#include "platform/Bios.h"

namespace BiosConsole {

namespace {

constexpr uint8_t kPage = 0;
constexpr uint8_t kZeroKeyResult = 3;  // ETX, as if Ctrl-C had been typed

uint8_t PendingScanCode;

}  // namespace

void Delay(uint16_t milliseconds) {
  if (milliseconds == 0) return;
  uint32_t microseconds = uint32_t(milliseconds) * 1000;
  Bios::Wait(static_cast<uint16_t>(microseconds >> 16), static_cast<uint16_t>(microseconds));
}

uint8_t KeyReady() {
  if (PendingScanCode != 0) return 1;
  return Bios::KeystrokeWaiting() ? 1 : 0;
}

uint8_t ReadKey() {
  uint8_t pending = PendingScanCode;
  PendingScanCode = 0;
  if (pending != 0) return pending;
  uint16_t key = Bios::ReadKeystroke();
  uint8_t character = key & 0xFF;
  uint8_t scan = key >> 8;
  if (character != 0) return character;
  if (scan == 0) return kZeroKeyResult;
  PendingScanCode = scan;
  return 0;
}

void SetCursor(uint8_t column, uint8_t row) {
  Bios::SetCursorPosition(kPage, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

uint8_t CursorColumn() {
  uint8_t row, column;
  Bios::GetCursorPosition(kPage, row, column);
  return column + 1;
}

uint8_t CursorRow() {
  uint8_t row, column;
  Bios::GetCursorPosition(kPage, row, column);
  return row + 1;
}

}  // namespace BiosConsole
