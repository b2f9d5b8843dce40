// The DOS program's form of the search for the end of a run of digits. Its parsing goes byte by
// byte and never asks for this mask (it would only add code to DEMO.EXE); it is here in the
// plainest form so that one source of the parsing serves both builds.
#pragma once

#include <stdint.h>

namespace Numbers {

// Bit k is set where chars[k] is not a decimal digit, for k below 16.
inline uint32_t NonDigitMask(const uint8_t* chars) {
  uint32_t mask = 0;
  for (int16_t k = 0; k != 16; ++k)
    mask |= static_cast<uint32_t>(static_cast<uint8_t>(chars[k] - '0') > 9) << k;
  return mask;
}

}  // namespace Numbers
