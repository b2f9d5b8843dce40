// Line input in graphics mode: typing, insert and overwrite, cursor keys and deletion in place.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace GraphInput {

// Reads a line that starts at the BIOS cursor and stays on its row. Enter returns it with
// escPressed 0 and writes a line end; Esc returns what was typed with escPressed 1 and writes
// nothing more. The line holds every character as typed; on the screen a Tab takes the blanks
// to the next multiple of 8 columns and BEL, BS, LF and CR show as ^G, ^H, ^J and ^M. A
// character that would make the line's cells reach the row's last column is refused with a bell.
// Typed characters are inserted at the program's start; Ins switches to overwriting and back,
// and the mode carries from one line to the next.
void ReadLine(CountedString& line, uint8_t& escPressed);

}  // namespace GraphInput
