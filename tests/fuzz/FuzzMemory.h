// Far memory under the fuzz targets: the fake machine's 1 MiB, and the parts of it that the code
// under test may read. A read anywhere else stops the run, naming the address.
#pragma once

#include <stdint.h>

namespace FuzzMemory {

// 20-bit address of segment:offset, as an 8086 forms it.
constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t(segment) << 4) + offset) & 0xFFFFF;
}

// Forget every range: nothing may be read until Allow says so.
void AllowNothing();
// Reads from [begin, end) (linear addresses) may happen.
void Allow(uint32_t begin, uint32_t end);

}  // namespace FuzzMemory
