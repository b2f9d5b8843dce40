// The command line: the switches that turn parts of the check off, and the usage switch.
#include "demo/CommandLine.h"

#include "common/CountedString.h"
#include "common/DosNames.h"
#include "platform/Runtime.h"

namespace Demo {

namespace {

constexpr uint8_t kBlank = 0x20;  // every byte up to here separates parameters

struct SwitchName {
  uint8_t length;
  char text[9];
  uint8_t CommandLine::*flag;
  uint8_t ExeGuard::Options::*guardFlag;

  // The length is the literal's own, without its terminating 0.
  template <unsigned N>
  consteval SwitchName(const char (&name)[N], uint8_t ExeGuard::Options::*switchFlag,
                       uint8_t CommandLine::*lineFlag = nullptr)
      : length(N - 1), text{}, flag(lineFlag), guardFlag(switchFlag) {
    static_assert(N <= sizeof text, "switch name too long");
    for (unsigned i = 0; i < N - 1; ++i) text[i] = name[i];
  }
};

constexpr SwitchName kSwitchNames[] = {
    {"/NOANTI", &ExeGuard::Options::NoAnti},   {"/NOQUERY", &ExeGuard::Options::NoQuery},
    {"/NOALARM", &ExeGuard::Options::NoAlarm}, {"/NOCOPY", &ExeGuard::Options::NoCopy},
    {"/?", nullptr, &CommandLine::Usage},
};

// Module variables, not locals: real-mode code reaches them by 16-bit addresses instead of
// ESP-relative ones with their prefixes.
CountedString tail, parameter;

bool IsSwitch(const CountedString& word, const SwitchName& name) {
  if (word.length != name.length) return false;
  for (unsigned i = 0; i < name.length; ++i)
    if (AsciiUpperCase(word.chars[i]) != static_cast<uint8_t>(name.text[i])) return false;
  return true;
}

void MatchParameter(const CountedString& word, CommandLine& line) {
  for (const SwitchName& name : kSwitchNames) {
    if (!IsSwitch(word, name)) continue;
    if (name.guardFlag != nullptr) line.Guard.*name.guardFlag = 1;
    if (name.flag != nullptr) line.*name.flag = 1;
  }
}

}  // namespace

void ParseCommandLine(CommandLine& line) {
  line = CommandLine{};
  Runtime::CommandTail(tail);
  parameter.length = 0;
  for (unsigned i = 0; i <= tail.length; ++i) {
    if (i < tail.length && tail.chars[i] > kBlank) {
      AppendChar(parameter, tail.chars[i]);
    } else if (parameter.length != 0) {
      MatchParameter(parameter, line);
      parameter.length = 0;
    }
  }
}

}  // namespace Demo
