// The executable's self-protection: the start-up check and its one result, GuardStatus.
#pragma once

#include <stdint.h>

namespace ExeGuard {

// What the start-up check found; the driver shows one message for each value.
constexpr int8_t StatusClean = 0;
constexpr int8_t StatusInstalled = 1;
constexpr int8_t StatusCuredWithConsent = -1;
constexpr int8_t StatusCuredAutomatically = -2;
constexpr int8_t StatusBlocked = -3;
constexpr int8_t StatusVirusAtStart = -4;
constexpr int8_t StatusRecordWriteError = -5;
constexpr int8_t StatusRepairFailed = -6;
constexpr int8_t StatusCheckFailed = -7;
constexpr int8_t StatusDeclined = -8;
constexpr int8_t StatusRecordDamaged = -9;
constexpr int8_t StatusFileShortened = -10;

// Written only while GuardStartup runs; 0 before it.
extern int8_t GuardStatus;

// The line to show before the status, with a line end: what became of the infected file's copy
// when it is not under the copy's name (none made, or kept under its temporary one). Nothing
// otherwise, and nothing under /NOALARM.
void WriteCopyNote();

// Whether "/?" stands among the parameters, wherever it stands. Reads only the command tail.
bool UsageAsked();

// Reads the switches, then installs the protection record (first run) or checks the
// executable against it, asking and disinfecting as the switches say.
void GuardStartup();

}  // namespace ExeGuard
