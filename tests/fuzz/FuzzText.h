// What every fuzz target shares: the input as a line of at most 255 bytes, and a hard check.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/CountedString.h"

inline CountedString LineOf(const uint8_t* data, size_t size) {
  CountedString line;
  line.length = static_cast<uint8_t>(size > 255 ? 255 : size);
  memcpy(line.chars, data, line.length);
  return line;
}

// Names the check that failed before the crash report, which shows only where abort was called.
#define FUZZ_CHECK(condition)                                                       \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      abort();                                                                      \
    }                                                                               \
  } while (0)
