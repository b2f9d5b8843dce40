// DOS paths: what separates their parts, and the letter case DOS ignores in them.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

// A backslash or slash ends a folder's name, a colon a drive's.
inline bool IsPathSeparator(uint8_t c) { return c == '\\' || c == '/' || c == ':'; }

// a to z as A to Z; every other byte, the CP866 letters from 80h up among them, as it is.
inline uint8_t AsciiUpperCase(uint8_t c) {
  constexpr uint8_t kCaseDistance = 'a' - 'A';
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - kCaseDistance) : c;
}

// Drops the file name from a path, keeping its last separator: the folder the file is in
// (empty for a name alone).
inline void CutToFolder(CountedString& path) {
  while (path.length != 0 && !IsPathSeparator(path.chars[path.length - 1])) --path.length;
}
