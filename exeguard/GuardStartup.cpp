// The start-up check: install the record on the first run, compare the header on every later one.
#include "common/DosNames.h"
#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardInternal.h"
#include "platform/Runtime.h"

namespace ExeGuard {

namespace {

constexpr uint8_t kAnswerNo = 'N';

// The check's working state, meaningful only while GuardStartup runs. A module variable rather
// than a local: real-mode code reaches it by 16-bit addresses, not by ESP-relative ones with
// their prefixes, which makes DEMO.EXE several hundred bytes smaller.
GuardWork work;

constexpr CountedText kAlarmStart("Файл ");
constexpr CountedText kAlarmEnd(" заражен вирусом !\a");
constexpr CountedText kQuestion("Удалять вирус (Y/N, умлч.-Y)? ");

// Any 16-bit value but FFFFh: a masking word from 0 to 65534.
uint16_t RandomMaskWord() {
  uint8_t hours, minutes, seconds, hundredths;
  Dos::TimeOfDay(hours, minutes, seconds, hundredths);
  uint32_t seed = ((uint32_t(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  uint32_t state = seed * 134775813u + 1;
  return static_cast<uint16_t>((state >> 16) % 0xFFFF);
}

bool SameHeader(const GuardRecord& onDisk, const GuardRecord& stored) {
  for (unsigned i = 0; i < kHeaderWords; ++i)
    if (onDisk.StoredHeader[i] != stored.StoredHeader[i]) return false;
  return true;
}

bool DeclinesRemoval() {
  CountedString answer;
  TextConsole::ReadFirstChar(answer);
  return answer.length != 0 && AsciiUpperCase(answer.chars[0]) == kAnswerNo;
}

}  // namespace

GuardStatus InstallGuard(GuardWork& work) {
  // A record not installed is all zeros as built: any other byte in it is damage, and the place
  // in the file holds the same bytes, so nothing may be written there either.
  for (uint8_t b : reinterpret_cast<const uint8_t(&)[sizeof LoadedRecord]>(LoadedRecord))
    if (b != 0) return GuardStatus::StatusRecordDamaged;
  GuardRecord& record = work.FileHead;
  uint32_t position = RecordFileOffset(record.StoredHeader[kHeaderParagraphsWord]);
  // One size query: the place must lie inside the file, and the record stores the size.
  uint32_t size = GuardFileSize(work.ProgramFile);
  // Not the file as built: nothing may be written into it.
  if (!RecordPlaceAsBuilt(work.ProgramFile, record, position, size))
    return GuardStatus::StatusCheckFailed;
  record.StoredLength = size;
  record.Installed = 1;
  SeekGuardFile(work.ProgramFile, position);
  record.MaskWord = RandomMaskWord();
  MaskHeaderWords(record);
  uint16_t written = Dos::WriteFile(work.ProgramFile, &record, sizeof record);
  // DOS may take the record into its buffers and meet the medium's refusal (a write-protected
  // floppy) only when it writes them back: now, at the commit, or at the close.
  if (written == sizeof record && Dos::CommitFile(work.ProgramFile))
    return GuardStatus::StatusInstalled;
  return GuardStatus::StatusRecordWriteError;
}

GuardStatus VerifyGuard(GuardWork& work) {
  // The loaded record stays as it came in; the check works on a copy with the header unmasked.
  work.Stored = LoadedRecord;
  MaskHeaderWords(work.Stored);
  if (SameHeader(work.FileHead, work.Stored)) return GuardStatus::StatusClean;
  // Bytes of the record itself gone bad are no infection: nothing to ask, nothing to restore.
  if (!PlausibleRecord(work.Stored)) return GuardStatus::StatusRecordDamaged;
  if (!work.Switches.NoAlarm) {
    TextConsole::WriteText(kAlarmStart);
    TextConsole::WriteText(work.ProgramPath);
    TextConsole::WriteText(kAlarmEnd);
    TextConsole::WriteNewLine();
    if (!work.Switches.NoQuery) {
      TextConsole::WriteText(kQuestion);
      TextConsole::FlushText();
      if (DeclinesRemoval()) return GuardStatus::StatusDeclined;
    }
  }
  return Disinfect(work);
}

namespace {

// The check of the open file, by the loaded record's flag. One call, not inlined into its
// caller: each of its ways out would otherwise get a copy of the close that follows.
[[gnu::noinline]] GuardStatus CheckProgramFile(bool installed) {
  uint16_t read = Dos::ReadFile(work.ProgramFile, &work.FileHead, sizeof work.FileHead);
  if (work.ProgramFile == kNoFile)
    return installed ? GuardStatus::StatusCheckFailed : GuardStatus::StatusRecordWriteError;
  // Nothing to compare or install from: no guess either way.
  if (read != sizeof work.FileHead) return GuardStatus::StatusCheckFailed;
  return installed ? VerifyGuard(work) : InstallGuard(work);
}

}  // namespace

GuardStatus GuardStartup(const Options& options) {
  work = GuardWork{};
  ForgetCopyNote();
  Runtime::ProgramPath(work.ProgramPath);
  work.Switches = options;
  if (work.Switches.NoAnti) return GuardStatus::StatusBlocked;
  // Without the sectors of the record a first start cannot be told from any other: nothing is
  // opened, read or written (DOS would serve the missing sector's zeros from its buffers too).
  if (RecordMarkBefore != kRecordMark || RecordMarkAfter != kRecordMark)
    return GuardStatus::StatusCheckFailed;
  // The flag is the loaded record's: FileHead holds the file's first 35 bytes, not the record.
  bool installed = LoadedRecord.Installed != 0;
  OpenGuardFile(work.ProgramPath, Dos::kAccessReadWrite, work.ProgramFile);
  // A read-only file or medium can still be checked; only its repair will fail.
  if (installed && work.ProgramFile == kNoFile)
    OpenGuardFile(work.ProgramPath, Dos::kAccessRead, work.ProgramFile);
  GuardStatus status = CheckProgramFile(installed);
  // What DOS still held goes to the medium here at the latest: a refusal means that the record
  // or the repair reported above never reached it.
  if (!Dos::CloseFile(work.ProgramFile)) {
    if (status == GuardStatus::StatusInstalled) status = GuardStatus::StatusRecordWriteError;
    if (status == GuardStatus::StatusCuredWithConsent ||
        status == GuardStatus::StatusCuredAutomatically)
      status = GuardStatus::StatusRepairFailed;
  }
  return status;
}

}  // namespace ExeGuard
