// The four command-line switches that turn parts of the check off.
#include "common/DosNames.h"
#include "exeguard/GuardInternal.h"
#include "platform/Runtime.h"

namespace ExeGuard {

namespace {

constexpr uint8_t kBlank = 0x20;  // every byte up to here separates parameters

struct SwitchName {
  uint8_t length;
  char text[9];
  uint8_t GuardSwitches::*flag;

  // The length is the literal's own, without its terminating 0.
  template <unsigned N>
  consteval SwitchName(const char (&name)[N], uint8_t GuardSwitches::*switchFlag)
      : length(N - 1), text{}, flag(switchFlag) {
    static_assert(N <= sizeof text, "switch name too long");
    for (unsigned i = 0; i < N - 1; ++i) text[i] = name[i];
  }
};

constexpr SwitchName kSwitchNames[] = {
    {"/NOANTI", &GuardSwitches::NoAnti},   {"/NOQUERY", &GuardSwitches::NoQuery},
    {"/NOALARM", &GuardSwitches::NoAlarm}, {"/NOCOPY", &GuardSwitches::NoCopy},
    {"/?", &GuardSwitches::Usage},
};

// Module variables, not locals: real-mode code reaches them by 16-bit addresses instead of
// ESP-relative ones with their prefixes.
CountedString tail, parameter;

bool IsSwitch(const CountedString& upper, const SwitchName& name) {
  if (upper.length != name.length) return false;
  for (unsigned i = 0; i < name.length; ++i)
    if (upper.chars[i] != static_cast<uint8_t>(name.text[i])) return false;
  return true;
}

void MatchParameter(CountedString& parameter, GuardSwitches& switches) {
  UpperCaseCopy(parameter, parameter);
  for (const SwitchName& name : kSwitchNames)
    if (IsSwitch(parameter, name)) switches.*name.flag = 1;
}

}  // namespace

void UpperCaseCopy(const CountedString& text, CountedString& upper) {
  upper.length = text.length;
  for (unsigned i = 0; i < text.length; ++i) upper.chars[i] = AsciiUpperCase(text.chars[i]);
}

void ParseGuardSwitches(GuardSwitches& switches) {
  switches = GuardSwitches{};
  Runtime::CommandTail(tail);
  parameter.length = 0;
  for (unsigned i = 0; i <= tail.length; ++i) {
    if (i < tail.length && tail.chars[i] > kBlank) {
      AppendChar(parameter, tail.chars[i]);
    } else if (parameter.length != 0) {
      MatchParameter(parameter, switches);
      parameter.length = 0;
    }
  }
}

bool UsageAsked() {
  GuardSwitches switches;
  ParseGuardSwitches(switches);
  return switches.Usage != 0;
}

}  // namespace ExeGuard
