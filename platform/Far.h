// Memory outside our data segment, reached by segment:offset (video memory, heap, PSP).
#pragma once

#include <stdint.h>

namespace Far {

uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
// Copy from far memory into our data segment.
void CopyIn(void* destination, uint16_t segment, uint16_t offset, uint16_t count);

}  // namespace Far
