// Far memory through FS, which the compiler never uses (it assumes DS = ES = SS).
#include "platform/Far.h"

namespace {

inline void LoadFs(uint16_t segment) { asm volatile("movw %0, %%fs" : : "rm"(segment)); }

}  // namespace

namespace Far {

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  LoadFs(segment);
  asm volatile("movb %%fs:(%1), %0" : "=q"(value) : "r"(uint32_t(offset)) : "memory");
  return value;
}

uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  LoadFs(segment);
  asm volatile("movw %%fs:(%1), %0" : "=r"(value) : "r"(uint32_t(offset)) : "memory");
  return value;
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  LoadFs(segment);
  asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "r"(uint32_t(offset)) : "memory");
}

void CopyIn(void* destination, uint16_t segment, uint16_t offset, uint16_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  for (uint16_t i = 0; i < count; ++i) d[i] = PeekByte(segment, offset + i);
}

}  // namespace Far
