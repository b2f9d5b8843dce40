// The fake machine's state and the scripting helpers the tests use.
#include "platform/host/FakeMachine.h"

namespace Fake {

namespace {
Machine* current = nullptr;
}

Machine& machine() {
  if (current == nullptr) current = new Machine();
  return *current;
}

void Reset() {
  delete current;
  current = new Machine();
}

std::string Machine::ScreenRow(int row) const {
  return std::string(screen.begin() + row * columns, screen.begin() + (row + 1) * columns);
}

void TypeKey(uint16_t word, uint64_t afterMicroseconds) {
  Machine& m = machine();
  uint64_t at = m.keys.empty() ? m.now : m.keys.back().atMicroseconds;
  m.keys.push_back({at + afterMicroseconds, word});
}

void TypeText(const std::string& bytes) {
  for (unsigned char c : bytes) TypeKey(c);
}

const void* DataObjectAt(uint16_t offset) {
  auto it = machine().dataObjects.find(offset);
  return it == machine().dataObjects.end() ? nullptr : it->second;
}

}  // namespace Fake
