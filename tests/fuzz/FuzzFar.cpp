// platform/Far.h for the fuzz targets: the fake machine's memory, every read checked against
// the ranges the target allows (FuzzMemory.h). Writes are not checked.
#include <stdio.h>
#include <stdlib.h>

#include <utility>
#include <vector>

#include "FuzzMemory.h"
#include "platform/Far.h"
#include "platform/host/FakeMachine.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>> allowed;

uint8_t& Read(uint16_t segment, uint16_t offset) {
  const uint32_t address = FuzzMemory::Linear(segment, offset);
  bool inside = false;
  for (const auto& [begin, end] : allowed) inside = inside || (address >= begin && address < end);
  if (!inside) {
    fprintf(stderr, "read of %04X:%04X, outside what the input gave\n", segment, offset);
    abort();
  }
  return Fake::machine().memory[address];
}

}  // namespace

namespace FuzzMemory {

void AllowNothing() { allowed.clear(); }
void Allow(uint32_t begin, uint32_t end) { allowed.push_back({begin, end}); }

}  // namespace FuzzMemory

namespace Far {

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return Read(segment, offset); }
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  return Read(segment, offset) | (Read(segment, uint16_t(offset + 1)) << 8);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  Fake::machine().memory[FuzzMemory::Linear(segment, offset)] = value;
}
void CopyIn(void* destination, uint16_t segment, uint16_t offset, uint16_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  for (uint16_t i = 0; i < count; ++i) d[i] = Read(segment, uint16_t(offset + i));
}

}  // namespace Far
