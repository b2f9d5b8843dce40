// The small model's data segment: the one crt0.S sets up, where a pointer is the offset itself.
#include "platform/MemoryModel.h"

#include "platform/dos/Registers.h"

namespace MemoryModel {

uint16_t DataSegment() { return OurDataSegment; }

uint16_t DataOffset(const void* object) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace MemoryModel
