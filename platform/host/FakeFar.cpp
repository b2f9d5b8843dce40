// Host backend of platform/Far.h: the fake machine's 1 MiB, wrapping like an 8086.
#include "platform/Far.h"
#include "platform/host/FakeMachine.h"

namespace {
uint8_t& At(uint16_t segment, uint16_t offset) {
  return Fake::machine().memory[((uint32_t(segment) << 4) + offset) & 0xFFFFF];
}
}  // namespace

namespace Far {

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return At(segment, offset); }
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  return At(segment, offset) | (At(segment, offset + 1) << 8);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) { At(segment, offset) = value; }
void CopyIn(void* destination, uint16_t segment, uint16_t offset, uint16_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  for (uint16_t i = 0; i < count; ++i) d[i] = At(segment, offset + i);
}

}  // namespace Far
