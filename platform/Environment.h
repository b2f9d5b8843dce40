// What DOS tells a program about its start: the command tail in the program segment prefix and
// the program's own path behind the environment strings. Portable: both are read through
// platform/Far.h, so the host tests and the fuzz targets run the very code DOS runs.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace Runtime {

// The PSP at `psp` holds the tail's length at 80h and its bytes from 81h: at most the 127 bytes
// up to the PSP's end, whatever the length byte says.
void TailFromPsp(uint16_t psp, CountedString& tail);

// The environment block at `environment` (a segment) holds ASCIIZ strings ended by an empty
// one; DOS 3.0 and later follow it with a count word and the program's ASCIIZ path. Every byte
// of that lies inside the block, whose size its memory control block (the paragraph before it)
// gives. The path, or empty: before DOS 3.0 (dosMajor < 3), without an environment (segment 0),
// when the paragraph before is no memory control block, when the strings, the count or the path
// do not end inside the block or within the 32 KiB DOS allows, when the count is 0, or when the
// path has no end within 255 bytes.
void PathFromEnvironment(uint8_t dosMajor, uint16_t environment, CountedString& path);

}  // namespace Runtime
