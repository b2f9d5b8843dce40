// Host backend of platform/MemoryModel.h: a fake data segment whose offsets are handed out per
// object, so that a test can find an object again by the offset the code under test used.
#include "platform/MemoryModel.h"
#include "platform/host/FakeMachine.h"

using Fake::machine;

namespace MemoryModel {

uint16_t DataSegment() { return machine().dataSegment; }

uint16_t DataOffset(const void* object) {
  Fake::Machine& m = machine();
  for (auto& [offset, pointer] : m.dataObjects)
    if (pointer == object) return offset;
  uint16_t offset = m.nextDataOffset;
  m.nextDataOffset += 0x10;
  m.dataObjects[offset] = object;
  return offset;
}

}  // namespace MemoryModel
