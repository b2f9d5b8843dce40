// The CGA driver's data: its mode table and the file CGA.BGI that carries it (format:
// graph/DriverFormat.h). tools/mkbgi writes the file from here; the tests load the same bytes.
#pragma once

#include <stdint.h>

#include "graph/DriverFormat.h"

namespace Graph {

// CGA video memory: two banks of 8 KiB at B800h, even pixel rows in the first, odd rows in the
// second, 80 bytes a row. Modes 0-3 are 320x200 with two bits a pixel in four palettes (bit 0:
// palette 0 or 1, bit 1: high intensity); mode 4 is 640x200 with one bit a pixel.
constexpr DriverMode kCgaModes[] = {
    {0x04, 0, 2, 2, 320, 200, 0xB800, 80, 0x2000, 0},
    {0x04, 1, 2, 2, 320, 200, 0xB800, 80, 0x2000, 0},
    {0x04, 2, 2, 2, 320, 200, 0xB800, 80, 0x2000, 0},
    {0x04, 3, 2, 2, 320, 200, 0xB800, 80, 0x2000, 0},
    {0x06, 0xFF, 1, 2, 640, 200, 0xB800, 80, 0x2000, 0},
};
constexpr uint16_t kCgaModeCount = sizeof kCgaModes / sizeof kCgaModes[0];
constexpr uint16_t kCgaDriverSize = sizeof(DriverHeader) + sizeof kCgaModes;
static_assert(kCgaDriverSize <= kMaxDriverSize);

// The bytes of CGA.BGI: the header, its checksum over the records included, then the records.
inline void CgaDriverFile(uint8_t (&file)[kCgaDriverSize]) {
  const auto* records = reinterpret_cast<const uint8_t*>(kCgaModes);
  uint16_t sum = 0;
  for (unsigned i = 0; i < sizeof kCgaModes; ++i) {
    file[sizeof(DriverHeader) + i] = records[i];
    sum = static_cast<uint16_t>(sum + records[i]);
  }
  DriverHeader header{};
  for (unsigned i = 0; i < sizeof header.signature; ++i) header.signature[i] = kDriverSignature[i];
  header.version = kDriverVersion;
  header.size = kCgaDriverSize;
  header.modeCount = kCgaModeCount;
  header.checksum = sum;
  header.adapter[0] = 'C';
  header.adapter[1] = 'G';
  header.adapter[2] = 'A';
  const auto* head = reinterpret_cast<const uint8_t*>(&header);
  for (unsigned i = 0; i < sizeof header; ++i) file[i] = head[i];
}

}  // namespace Graph
