// The program's path from any environment block. Byte 0: bits 0-2 the DOS version, bit 3 no
// memory control block before the block, bit 4 the chain's last block ('Z'), bit 5 the rest of
// the block filled with 'A' instead of zeros, bit 6 no environment at all; bytes 1-2 the block's
// paragraphs; the rest its first bytes. The path must be what a plain model of DOS's layout
// says (after the first two zeros, or after one at the very start: a count word that is not 0,
// then an ASCIIZ path of at most 255 bytes, all inside the block and its first 32 KiB), and
// nothing outside the block, its control block and the PSP's word 2Ch is read.
#include <string>

#include "FuzzMachine.h"
#include "FuzzMemory.h"
#include "FuzzText.h"
#include "platform/Runtime.h"

namespace {

constexpr uint16_t kEnvironment = 0x2000;
constexpr uint16_t kEnvironmentWord = 0x2C;  // PSP
constexpr uint32_t kDosLimit = 0x8000;

std::string Model(const std::string& block) {
  size_t end = block[0] == '\0' ? 0 : block.find(std::string(2, '\0'));
  if (end == std::string::npos) return "";
  if (block[0] != '\0') ++end;
  // DOS's EXEC hands an environment without strings on as two zeros.
  if (end == 0 && block.size() > 2 && block[1] == '\0' && block[2] != '\0') end = 1;
  if (end + 3 > block.size() || (block[end + 1] == '\0' && block[end + 2] == '\0')) return "";
  const size_t stop = block.find('\0', end + 3);
  if (stop == std::string::npos || stop - (end + 3) > 255) return "";
  return block.substr(end + 3, stop - (end + 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t dosMajor = data[0] & 7;
  const bool controlled = !(data[0] & 0x08), last = data[0] & 0x10, filled = data[0] & 0x20;
  const bool none = data[0] & 0x40;
  const uint16_t paragraphs = uint16_t(data[1] | data[2] << 8);
  const uint32_t bytes = std::min<uint32_t>(uint32_t(paragraphs) * 16, 0x10000);

  const uint32_t control = FuzzMemory::Linear(kEnvironment - 1, 0);
  const uint32_t block = FuzzMemory::Linear(kEnvironment, 0);
  Fake::Machine& m = FreshMachine({});
  m.dosMajor = dosMajor;
  const uint32_t psp = FuzzMemory::Linear(m.pspSegment, 0);
  const uint16_t segment = none ? 0 : kEnvironment;
  m.memory[psp + kEnvironmentWord] = uint8_t(segment);
  m.memory[psp + kEnvironmentWord + 1] = uint8_t(segment >> 8);
  const uint8_t header[] = {uint8_t(controlled ? (last ? 'Z' : 'M') : 'X'), 0x34, 0x12,
                            uint8_t(paragraphs), uint8_t(paragraphs >> 8)};
  std::copy(header, header + sizeof header, m.memory.begin() + control);
  std::fill_n(m.memory.begin() + block, bytes, filled ? 'A' : 0);
  std::copy_n(data + 3, std::min<size_t>(size - 3, bytes), m.memory.begin() + block);
  FuzzMemory::AllowNothing();
  FuzzMemory::Allow(psp + kEnvironmentWord, psp + kEnvironmentWord + 2);
  FuzzMemory::Allow(control, control + 16);
  FuzzMemory::Allow(block, block + bytes);

  CountedString path;
  Runtime::ProgramPath(path);
  const std::string expected =
      dosMajor < 3 || none || !controlled || bytes == 0
          ? ""
          : Model(std::string(m.memory.begin() + block,
                              m.memory.begin() + block + std::min(bytes, kDosLimit)));
  FUZZ_CHECK(std::string(path.chars, path.chars + path.length) == expected);
  return 0;
}
