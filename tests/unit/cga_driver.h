// CGA.BGI as the tests put it into the fake current directory: the very bytes mkbgi writes.
#pragma once

#include <stdint.h>

#include <vector>

#include "graph/CgaDriver.h"

inline std::vector<uint8_t> CgaDriverBytes() {
  uint8_t file[Graph::kCgaDriverSize];
  Graph::CgaDriverFile(file);
  return std::vector<uint8_t>(file, file + sizeof file);
}
