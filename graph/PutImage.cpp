// Images into CGA video memory, pixel by pixel, in the one- and two-bit layouts.
#include "graph/DriverFormat.h"
#include "graph/Graph.h"
#include "platform/Far.h"

namespace Graph {

// An image is the mode's own packing: leftmost pixel in the top bits of a byte, each row padded
// to whole bytes. Only copy and exclusive or are drawn; any other operation draws as XOR.
void PutImage(int16_t x, int16_t y, const void* image, uint16_t operation) {
  const DriverMode* mode = CurrentMode();
  if (mode == nullptr) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  uint16_t width = uint16_t(bytes[0] | bytes[1] << 8) + 1u;
  uint16_t height = uint16_t(bytes[2] | bytes[3] << 8) + 1u;
  // 32 bits: a wide image at a large x must not wrap round into the screen.
  if (x < 0 || y < 0 || int32_t(x) + width > int32_t(mode->width)) return;
  if (width == 0 || uint16_t(y) >= mode->height) return;
  uint16_t rows = mode->height - uint16_t(y);
  if (rows > height) rows = height;

  const uint8_t bits = mode->bitsPerPixel;
  const uint8_t pixelMask = uint8_t((1u << bits) - 1);
  const uint16_t rowBytes = uint16_t((uint32_t(width) * bits + 7) / 8);
  const uint8_t* source = bytes + 4;
  for (uint16_t row = 0; row < rows; ++row, source += rowBytes) {
    uint16_t line = uint16_t(y) + row;
    uint16_t base = (line % mode->banks) * mode->bankSize + (line / mode->banks) * mode->bytesPerRow;
    for (uint16_t pixel = 0; pixel < width; ++pixel) {
      uint16_t from = pixel * bits;
      uint8_t value = (source[from / 8] >> (8 - bits - from % 8)) & pixelMask;
      uint16_t to = uint16_t(x + pixel) * bits;
      uint16_t offset = base + to / 8;
      uint8_t shift = uint8_t(8 - bits - to % 8);
      uint8_t screen = Far::PeekByte(mode->videoSegment, offset);
      if (operation == kCopyPut) screen &= uint8_t(~(pixelMask << shift));
      Far::PokeByte(mode->videoSegment, offset, uint8_t(screen ^ (value << shift)));
    }
  }
}

}  // namespace Graph
