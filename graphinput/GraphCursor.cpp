// The blinking graphics cursor: an XOR bar put and taken away until a key is waiting.
#include "graphinput/GraphCursor.h"

#include "console/BiosConsole.h"
#include "graph/Graph.h"
#include "platform/Speaker.h"

namespace GraphInput {

// clang-format off
const uint8_t CursorImage1Bit[12] = {
    7, 0, 7, 0,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,
};
const uint8_t CursorImage2Bit[20] = {
    7, 0, 7, 0,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0xFF,
};
// clang-format on

namespace {

constexpr uint8_t kCellPixels = 8;
constexpr uint8_t kBarDrop = 2;        // the image's top edge, below the top of the cell
constexpr uint8_t kWaitsPerHalf = 20;  // half a blink, about 200 ms
constexpr uint16_t kWaitMilliseconds = 10;

// The key test comes first, so a waiting key ends the half before the next wait.
void WaitHalfBlink() {
  for (uint8_t waits = 0; !BiosConsole::KeyReady() && waits < kWaitsPerHalf; ++waits)
    BiosConsole::Delay(kWaitMilliseconds);
}

}  // namespace

void WaitKeyBlinking() {
  uint8_t column = BiosConsole::CursorColumn();
  uint8_t row = BiosConsole::CursorRow();
  int16_t driver, mode;
  Graph::DetectGraph(driver, mode);
  mode = Graph::GetGraphMode();
  const bool twoBits = driver == Graph::kCga && mode < Graph::kCgaHi;
  const uint8_t* image = twoBits ? CursorImage2Bit : CursorImage1Bit;
  const uint16_t size = twoBits ? sizeof CursorImage2Bit : sizeof CursorImage1Bit;
  int16_t x = int16_t((column - 1) * kCellPixels);
  int16_t y = int16_t((row - 1) * kCellPixels + kBarDrop);
  // The image goes on and off in pairs, so whichever wait the key ends the screen is restored.
  do {
    Graph::PutImage(x, y, image, size, Graph::kXorPut);
    WaitHalfBlink();
    Speaker::SpeakerOff();
    Graph::PutImage(x, y, image, size, Graph::kXorPut);
    WaitHalfBlink();
  } while (!BiosConsole::KeyReady());
}

}  // namespace GraphInput
