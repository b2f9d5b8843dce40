// Images into CGA video memory, pixel by pixel, in the one- and two-bit layouts.
#include "graph/CurrentMode.h"
#include "graph/Graph.h"
#include "platform/Far.h"

namespace Graph {

namespace {
constexpr uint16_t kImageHeaderBytes = 4;  // width - 1, height - 1
}  // namespace

// An image is the mode's own packing: leftmost pixel in the top bits of a byte, each row padded
// to whole bytes. Only copy and exclusive or are drawn; any other operation draws as XOR.
void PutImage(int16_t x, int16_t y, const void* image, uint16_t imageSize, uint16_t operation) {
  const DriverMode* mode = CurrentMode();
  if (mode == nullptr || imageSize < kImageHeaderBytes) return;
  const uint8_t* source = static_cast<const uint8_t*>(image);
  uint16_t width = uint16_t(source[0] | source[1] << 8) + 1u;
  uint16_t height = uint16_t(source[2] | source[3] << 8) + 1u;
  source += 4;
  // 32 bits: a wide image at a large x must not wrap round into the screen.
  if (x < 0 || y < 0 || width == 0 || int32_t(x) + width > int32_t(mode->width)) return;
  if (uint16_t(y) >= mode->height) return;
  uint16_t rows = mode->height - uint16_t(y);
  if (rows > height) rows = height;

  const uint8_t bits = mode->bitsPerPixel;
  const uint8_t pixel = uint8_t(0xFF00u >> bits);  // the leftmost pixel of a byte
  const uint16_t rowBits = width * bits;
  // Only the rows the caller gave: an image made for fewer bits a pixel is shorter.
  const uint16_t given = (imageSize - kImageHeaderBytes) / ((rowBits + 7) / 8);
  if (rows > given) rows = given;
  for (uint16_t line = uint16_t(y); rows != 0; --rows, ++line, source += (rowBits + 7) / 8) {
    uint16_t base =
        (line % mode->banks) * mode->bankSize + (line / mode->banks) * mode->bytesPerRow;
    uint16_t to = uint16_t(x) * bits;
    for (uint16_t from = 0; from < rowBits; from += bits, to += bits) {
      uint8_t value = uint8_t(source[from / 8] << (from % 8)) & pixel;
      uint16_t offset = base + to / 8;
      uint8_t screen = Far::PeekByte(mode->videoSegment, offset);
      if (operation == kCopyPut) screen &= uint8_t(~(pixel >> (to % 8)));
      Far::PokeByte(mode->videoSegment, offset, uint8_t(screen ^ (value >> (to % 8))));
    }
  }
}

}  // namespace Graph
