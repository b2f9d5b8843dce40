// What the check's own files share: the working state of one start-up check and its steps.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardRecord.h"
#include "platform/Dos.h"

namespace ExeGuard {

// The handle of a file whose open failed: DOS never hands it out, so every call on it fails
// with error 6 and does nothing (a read leaves the buffer, a write moves 0 bytes). Keeping the
// failed open's handle instead would be 0 at best, and handle 0 is standard input.
constexpr Dos::Handle kNoFile = 0xFFFF;

// Alive only while GuardStartup runs.
struct GuardWork {
  CountedString ProgramPath;
  Options Switches;
  Dos::Handle ProgramFile;
  GuardRecord FileHead;  // the first 35 bytes of the executable as read at this start
  GuardRecord Stored;    // LoadedRecord with its header unmasked: what a repair puts back
};

// File helpers; a failed open leaves kNoFile.
void OpenGuardFile(const CountedString& path, uint8_t access, Dos::Handle& file);
void SeekGuardFile(Dos::Handle file, uint32_t position);
// 0 for kNoFile; leaves the position where it was.
uint32_t GuardFileSize(Dos::Handle file);

// The length of the file an MZ header describes, its header and load image, in bytes.
uint32_t DescribedLength(const GuardRecord& header);
// Whether the record's place in the file, as position says, is one installation may write:
// inside the load image, past the header, within the file, and still the zeros the file was
// built with. file's position is left anywhere.
bool RecordPlaceAsBuilt(Dos::Handle file, const GuardRecord& fileHead, uint32_t position,
                        uint32_t fileSize);
// Whether the plain stored header is an MZ header this program could have had: damaged record
// bytes must never be written over the program.
bool PlausibleRecord(const GuardRecord& plain);

// The steps of the check, in the order they run.
GuardStatus InstallGuard(GuardWork& work);
GuardStatus VerifyGuard(GuardWork& work);
GuardStatus Disinfect(GuardWork& work);
void InfectedCopyName(const CountedString& programPath, CountedString& copyName);
// What became of the infected file's copy.
enum class CopyOutcome : uint8_t { Saved, NotSaved, KeptUnderTemporaryName };
CopyOutcome SaveInfectedCopy(GuardWork& work);
// No note about the copy: the state at the start of every check.
void ForgetCopyNote();
// True only when every byte from the current position to the end was read and written.
bool CopyFileBody(Dos::Handle from, Dos::Handle to);

}  // namespace ExeGuard
