// The small memory model as the program sees it: one data segment (DS = SS = ES) holds every
// object of ours, and a pointer is an offset in it. DOS services that take a segment:offset
// address of our data are handed these two.
// Built for DOS from platform/dos, and for the host tests from platform/host.
#pragma once

#include <stdint.h>

namespace MemoryModel {

// The segment our data segment lives at (DS).
uint16_t DataSegment();
// The 16-bit offset of an object of our data segment (the DS-relative address).
uint16_t DataOffset(const void* object);

}  // namespace MemoryModel
