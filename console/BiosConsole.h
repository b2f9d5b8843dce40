// Keyboard, short waits and the text cursor, straight from the BIOS, with 1-based positions.
#pragma once

#include <stdint.h>

namespace BiosConsole {

// Waits ms milliseconds (no BIOS call for 0).
void Delay(uint16_t milliseconds);
// 1 when a key, or the second half of an extended key, is waiting.
uint8_t KeyReady();
// A character code; or 0, and the scan code on the next call, for an extended key; 3 for a
// zero key word.
uint8_t ReadKey();
void SetCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();

}  // namespace BiosConsole
