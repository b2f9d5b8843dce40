// The switches from any command tail: byte 0 is the PSP's length byte (any value, one larger
// than the tail among them), the rest the bytes at 81h, where a length reaching past them meets
// " /noquery" repeated to the PSP's end. The five flags must be what a plain model of "whole
// parameters of bytes above 20h, a to z in either case" says, and nothing outside the tail's
// place in the PSP is read.
#include <algorithm>
#include <string>

#include "FuzzMachine.h"
#include "FuzzMemory.h"
#include "FuzzText.h"
#include "demo/CommandLine.h"
#include "platform/Runtime.h"

namespace {

constexpr uint16_t kTailLength = 0x80, kTailBytes = 0x81, kPspEnd = 0x100;

struct Flags {
  uint8_t NoAnti, NoQuery, NoAlarm, NoCopy, Usage;
};

Flags Model(const std::string& tail) {
  Flags flags{};
  const auto separator = [](char c) { return uint8_t(c) <= ' '; };
  for (auto at = tail.begin(); at != tail.end();) {
    const auto end = std::find_if(at, tail.end(), separator);
    std::string word(at, end);
    for (char& c : word)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (word == "/NOANTI") flags.NoAnti = 1;
    if (word == "/NOQUERY") flags.NoQuery = 1;
    if (word == "/NOALARM") flags.NoAlarm = 1;
    if (word == "/NOCOPY") flags.NoCopy = 1;
    if (word == "/?") flags.Usage = 1;
    at = end == tail.end() ? end : end + 1;
  }
  return flags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 + kPspEnd - kTailBytes) return 0;
  Fake::Machine& m = FreshMachine({});
  const uint32_t psp = FuzzMemory::Linear(m.pspSegment, 0);
  m.memory[psp + kTailLength] = data[0];
  const std::string filler = " /noquery";
  for (uint32_t i = kTailBytes; i < kPspEnd; ++i)
    m.memory[psp + i] = i - kTailBytes < size - 1 ? data[1 + i - kTailBytes]
                                                  : filler[(i - kTailBytes) % filler.size()];
  FuzzMemory::AllowNothing();
  FuzzMemory::Allow(psp + kTailLength, psp + kPspEnd);

  const size_t length = data[0] > kPspEnd - kTailBytes ? kPspEnd - kTailBytes : data[0];
  const std::string tail(m.memory.begin() + psp + kTailBytes,
                         m.memory.begin() + psp + kTailBytes + length);
  CountedString read;
  Runtime::CommandTail(read);
  FUZZ_CHECK(std::string(read.chars, read.chars + read.length) == tail);

  const Flags expected = Model(tail);
  Demo::CommandLine line;
  Demo::ParseCommandLine(line);
  FUZZ_CHECK(line.Guard.NoAnti == expected.NoAnti && line.Guard.NoQuery == expected.NoQuery &&
             line.Guard.NoAlarm == expected.NoAlarm && line.Guard.NoCopy == expected.NoCopy &&
             line.Usage == expected.Usage);
  return 0;
}
