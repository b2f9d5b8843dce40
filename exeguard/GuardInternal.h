// What the check's own files share: the working state of one start-up check and its steps.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "exeguard/GuardRecord.h"
#include "platform/Dos.h"

namespace ExeGuard {

struct GuardSwitches {
  uint8_t NoAnti;
  uint8_t NoQuery;
  uint8_t NoAlarm;
  uint8_t NoCopy;
};

// A file that may have failed to open: then every operation on it does nothing (a read leaves
// the buffer, a write moves 0 bytes, the size is 0). Handle 0 is standard input, so an unopened
// handle must never reach DOS.
struct GuardFile {
  Dos::Handle handle;
  bool open;
};

// Alive only while GuardStartup runs.
struct GuardWork {
  CountedString ProgramPath;
  GuardSwitches Switches;
  GuardFile ProgramFile;
  GuardRecord FileHead;  // the first 35 bytes of the executable as read at this start
};

// Guarded file operations.
void OpenGuardFile(GuardFile& file, const CountedString& path, uint8_t access);
void CreateGuardFile(GuardFile& file, const CountedString& path);
uint16_t ReadGuardFile(GuardFile& file, void* buffer, uint16_t count);
uint16_t WriteGuardFile(GuardFile& file, const void* buffer, uint16_t count);
uint16_t ReadGuardFileFar(GuardFile& file, uint16_t segment, uint16_t count);
uint16_t WriteGuardFileFar(GuardFile& file, uint16_t segment, uint16_t count);
void SeekGuardFile(GuardFile& file, uint32_t position);
// Leaves the position where it was.
uint32_t GuardFileSize(GuardFile& file);
void CloseGuardFile(GuardFile& file);

// Switches. upper may be text itself.
void UpperCaseCopy(const CountedString& text, CountedString& upper);
void ParseGuardSwitches(GuardSwitches& switches);

// The steps of the check, in the order they run.
void InstallGuard(GuardWork& work);
void VerifyGuard(GuardWork& work);
void Disinfect(GuardWork& work);
void InfectedCopyName(const CountedString& programPath, CountedString& copyName);
void SaveInfectedCopy(GuardWork& work);
void CopyFileBody(GuardFile& from, GuardFile& to);

}  // namespace ExeGuard
