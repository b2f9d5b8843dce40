// A fresh fake machine for every input, without the cost of a new 1 MiB memory each time (that
// alone held a target to about a thousand inputs a second): every field as a new machine has it,
// the memory kept and only the ranges a target names zeroed.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/host/FakeMachine.h"

inline Fake::Machine& FreshMachine(std::initializer_list<std::pair<uint32_t, uint32_t>> zeroed) {
  static const Fake::Machine pristine = [] {
    Fake::Machine m;
    m.memory.clear();
    m.memory.shrink_to_fit();
    return m;
  }();
  Fake::Machine& m = Fake::machine();
  std::vector<uint8_t> memory = std::move(m.memory);
  m = pristine;
  m.memory = std::move(memory);
  for (const auto& [begin, end] : zeroed)
    std::fill(m.memory.begin() + begin, m.memory.begin() + end, 0);
  return m;
}
