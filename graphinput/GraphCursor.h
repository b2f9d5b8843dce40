// The blinking bar that marks the text cursor's cell in graphics modes, where the BIOS shows none.
#pragma once

#include <stdint.h>

namespace GraphInput {

// 8x8 images in the library's layout (width - 1, height - 1, then the rows from the top): for
// one bit a pixel the bar is rows 5 and 6, for two bits rows 6 and 7 in colour 3.
extern const uint8_t CursorImage1Bit[12];
extern const uint8_t CursorImage2Bit[20];

// The bell's tone (platform/Speaker.h): the BIOS's pitch.
constexpr uint16_t kBellDivisor = 1331;

// Blinks the bar under the BIOS cursor until a key is waiting; the key stays unread and the
// screen is left as it was. Only with the graphics mode on. A bell started before the call
// sounds until the first half blink ends (at most 200 ms, or the next key), so that ringing it
// never holds the program up.
void WaitKeyBlinking();

}  // namespace GraphInput
