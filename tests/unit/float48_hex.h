// A Float48 in the unit tests' messages: its six bytes in hex.
#pragma once

#include <stdio.h>

#include <string>

#include "fields/Float48.h"

// The six bytes in storage order, e.g. "81 00 00 00 00 00" for 1.0.
inline std::string Hex(const Float48& f) {
  char buffer[20];
  snprintf(buffer, sizeof buffer, "%02X %02X %02X %02X %02X %02X", f.bytes[0], f.bytes[1],
           f.bytes[2], f.bytes[3], f.bytes[4], f.bytes[5]);
  return buffer;
}
