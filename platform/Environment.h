// The program's own path, as DOS 3.0 and later leave it behind the environment strings.
// Portable: it reads the environment through platform/Far.h, so the host tests run it too.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace Runtime {

// The environment block at `environment` (a segment) holds ASCIIZ strings ended by an empty
// one; DOS 3.0 and later follow it with a count word and the program's ASCIIZ path. The path,
// or empty: before DOS 3.0 (dosMajor < 3), without an environment (segment 0), when the block
// has no end within the 32 KiB DOS allows, when the count is 0, or when the path has no end
// within 255 bytes.
void PathFromEnvironment(uint8_t dosMajor, uint16_t environment, CountedString& path);

}  // namespace Runtime
