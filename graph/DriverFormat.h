// The layout of the driver file CGA.BGI, shared by the library that loads it and the data it is
// written from (graph/CgaDriver.h). All fields little-endian.
//
//   offset 0   DriverHeader (16 bytes)
//   offset 16  modeCount DriverMode records (16 bytes each), in mode-number order
//
// The file describes the adapter's modes; the library's own code draws. InitGraph rejects a
// file whose signature, version, size or checksum is wrong.
#pragma once

#include <stdint.h>

namespace Graph {

constexpr uint8_t kDriverSignature[4] = {'G', 'D', 'R', 'V'};
constexpr uint16_t kDriverVersion = 1;
constexpr uint16_t kMaxDriverSize = 1024;

struct DriverHeader {
  uint8_t signature[4];  // kDriverSignature
  uint16_t version;      // kDriverVersion
  uint16_t size;         // length of the whole file in bytes
  uint16_t modeCount;    // records that follow the header
  uint16_t checksum;     // 16-bit sum of every byte after the header
  uint8_t adapter[4];    // "CGA" and a 0
};

struct DriverMode {
  uint8_t biosMode;       // INT 10h AH=00h mode
  uint8_t palette;        // INT 10h AH=0Bh BH=1 palette, FFh: none
  uint8_t bitsPerPixel;   // 1 or 2
  uint8_t banks;          // interleave: row y lies in bank y mod banks
  uint16_t width;         // pixels
  uint16_t height;        // pixels
  uint16_t videoSegment;  // B800h
  uint16_t bytesPerRow;   // bytes of one pixel row
  uint16_t bankSize;      // bytes from one bank to the next
  uint16_t reserved;
};

static_assert(sizeof(DriverHeader) == 16);
static_assert(sizeof(DriverMode) == 16);

}  // namespace Graph
