// The command tail and the program's path behind the environment strings.
#include "platform/Environment.h"

#include "platform/Far.h"

namespace Runtime {

namespace {
constexpr uint16_t kTailLength = 0x80;  // PSP offsets
constexpr uint16_t kTailBytes = 0x81;
constexpr uint8_t kMaxTail = 127;

constexpr uint8_t kFirstVersionWithPath = 3;
constexpr uint16_t kMaxEnvironment = 0x8000;
constexpr uint8_t kBlockInChain = 'M';  // memory control block: signature, owner, paragraphs
constexpr uint8_t kLastBlock = 'Z';
constexpr uint16_t kBlockParagraphs = 3;

// The bytes of the block at `segment` that a reader may take, from its memory control block;
// 0 when the paragraph before holds none. A block that the strings do not end in would
// otherwise lead the reader on into the memory behind it, and a path found there names
// whatever file those bytes happen to spell.
uint16_t BlockBytes(uint16_t segment) {
  const uint16_t control = segment - 1;
  const uint8_t kind = Far::PeekByte(control, 0);
  if (kind != kBlockInChain && kind != kLastBlock) return 0;
  const uint16_t paragraphs = Far::PeekWord(control, kBlockParagraphs);
  return paragraphs >= kMaxEnvironment / 16 ? kMaxEnvironment : paragraphs * 16;
}
}  // namespace

void TailFromPsp(uint16_t psp, CountedString& tail) {
  uint8_t length = Far::PeekByte(psp, kTailLength);
  if (length > kMaxTail) length = kMaxTail;
  Far::CopyIn(tail.chars, psp, kTailBytes, length);
  tail.length = length;
}

void PathFromEnvironment(uint8_t dosMajor, uint16_t environment, CountedString& path) {
  path.length = 0;
  if (dosMajor < kFirstVersionWithPath || environment == 0) return;
  const uint16_t end = BlockBytes(environment);
  // The strings end at the first 0 that starts a string. Without strings that 0 is the very
  // first byte, and DOS's own EXEC, which measures a block up to its first two zeros, hands
  // such a block on as two zeros: then the count (1, never a multiple of 256) follows the
  // second.
  uint16_t at = 0;
  for (bool stringStart = true;; ++at) {
    if (at >= end) return;
    uint8_t c = Far::PeekByte(environment, at);
    if (c == 0 && stringStart) break;
    stringStart = c == 0;
  }
  if (at == 0 && end > 2 && Far::PeekByte(environment, 1) == 0 &&
      Far::PeekByte(environment, 2) != 0)
    at = 1;
  if (uint32_t(at) + 3 > end || Far::PeekWord(environment, at + 1) == 0) return;
  for (at += 3;; ++at) {
    if (at >= end) {
      path.length = 0;
      return;
    }
    const uint8_t c = Far::PeekByte(environment, at);
    if (c == 0) return;
    if (!AppendChar(path, c)) {
      path.length = 0;
      return;
    }
  }
}

}  // namespace Runtime
