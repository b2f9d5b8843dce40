// The program's path behind the environment strings.
#include "platform/Environment.h"

#include "platform/Far.h"

namespace Runtime {

namespace {
constexpr uint8_t kFirstVersionWithPath = 3;
constexpr uint16_t kMaxEnvironment = 0x8000;
}  // namespace

void PathFromEnvironment(uint8_t dosMajor, uint16_t environment, CountedString& path) {
  path.length = 0;
  if (dosMajor < kFirstVersionWithPath || environment == 0) return;
  // The strings end at the first 0 that starts a string. Without strings that 0 is the very
  // first byte, and DOS's own EXEC, which measures a block up to its first two zeros, hands
  // such a block on as two zeros: then the count (1, never a multiple of 256) follows the
  // second.
  uint16_t at = 0;
  for (bool stringStart = true;; ++at) {
    if (at >= kMaxEnvironment) return;
    uint8_t c = Far::PeekByte(environment, at);
    if (c == 0 && stringStart) break;
    stringStart = c == 0;
  }
  if (at == 0 && Far::PeekByte(environment, 1) == 0 && Far::PeekByte(environment, 2) != 0) at = 1;
  if (Far::PeekWord(environment, at + 1) == 0) return;
  at += 3;
  for (uint8_t c; (c = Far::PeekByte(environment, at)) != 0; ++at)
    if (!AppendChar(path, c)) {
      path.length = 0;
      return;
    }
}

}  // namespace Runtime
