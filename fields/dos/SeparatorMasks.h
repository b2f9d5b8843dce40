// The DOS program's form of the field scanner's search for blanks and commas. Its scanner goes
// byte by byte and never asks for these masks (they would only add code to DEMO.EXE); they are
// here in the plainest form so that one source of the scanner serves both builds.
#pragma once

#include <stdint.h>

namespace GraphInput {

constexpr int16_t kSeparatorWindow = 32;

// Bit k of `blanks` (of `commas`) is set where chars[k] is a blank (a comma), for k below 32.
inline void SeparatorMasks(const uint8_t* chars, uint32_t& blanks, uint32_t& commas) {
  blanks = 0;
  commas = 0;
  for (int16_t k = 0; k != kSeparatorWindow; ++k) {
    blanks |= static_cast<uint32_t>(chars[k] == 0x20) << k;
    commas |= static_cast<uint32_t>(chars[k] == 0x2C) << k;
  }
}

}  // namespace GraphInput
