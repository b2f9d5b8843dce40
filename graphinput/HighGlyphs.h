// The 8x8 glyphs of character codes 128 to 255 that the BIOS draws in the CGA graphics modes.
#pragma once

#include <stdint.h>

namespace GraphInput {

// 128 glyphs of 8 rows, code 128 first; row 0 at the top, bit 7 the leftmost pixel. The BIOS
// keeps the address, so the table never moves and is never written.
extern const uint8_t HighGlyphTable[1024];

// Points interrupt vector 1Fh at HighGlyphTable; the old vector is not kept.
void InstallHighGlyphs();

}  // namespace GraphInput
