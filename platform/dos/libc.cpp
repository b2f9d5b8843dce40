// The memory functions the compiler may call. Built with -fno-tree-loop-distribute-patterns,
// or the loops below would be turned back into calls to themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  auto* s = static_cast<const uint8_t*>(source);
  while (count--) *d++ = *s++;
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  auto* s = static_cast<const uint8_t*>(source);
  if (d < s) {
    while (count--) *d++ = *s++;
  } else {
    while (count--) d[count] = s[count];
  }
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  while (count--) *d++ = static_cast<uint8_t>(value);
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  auto* x = static_cast<const uint8_t*>(a);
  auto* y = static_cast<const uint8_t*>(b);
  for (; count--; ++x, ++y)
    if (*x != *y) return *x - *y;
  return 0;
}
}
