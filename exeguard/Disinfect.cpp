// Disinfection: save the infected file as a copy, then put back its header and length.
#include "common/DosNames.h"
#include "console/BiosConsole.h"
#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardInternal.h"

namespace ExeGuard {

namespace {

constexpr uint32_t kMaxPiece = 65520;  // the largest block that one 16-bit count can move
constexpr uint32_t kParagraph = 16;

constexpr CountedText kCopyExtension(".VIR");
// The copy is written under the copy's name with this extension first, and takes the copy's
// name only once it is whole.
constexpr uint8_t kTemporaryExtension[] = {'$', '$', '$'};
constexpr unsigned kExtensionLength = sizeof kTemporaryExtension;
constexpr CountedText kAtStart("Вирус расположен в начале файла.");
constexpr CountedText kNoRemoval(" Удаление невозможно.");
constexpr CountedText kPressKey("\r\nНажмите любую клавишу...");
// The two lines about a copy that is not where it belongs share their start.
constexpr CountedText kCopyLine("Копия зараженного файла ");
constexpr CountedText kNotSaved("не сохранена");
constexpr CountedText kSavedAs("сохранена как ");

// A name made from the path by replacing its extension names the same file exactly when the two
// are as long and the path ends in that extension, in either letter case (DOS ignores it).
bool IsItself(const CountedString& path, const CountedString& sibling) {
  if (path.length != sibling.length) return false;
  for (unsigned i = path.length - kExtensionLength; i < path.length; ++i)
    if (AsciiUpperCase(path.chars[i]) != sibling.chars[i]) return false;
  return true;
}

// The copy's two names, module variables for the same reason as the check's working state.
CountedString copyName, temporaryName;

// What the user is to be told about the copy; nothing when it stands under its own name, or
// under /NOALARM. Set by Disinfect, shown by the driver with the status.
CopyOutcome copyNote;

void ReportVirusAtStart() {
  TextConsole::WriteText(kAtStart);
  TextConsole::WriteText(kNoRemoval);
  TextConsole::WriteText(kPressKey);
  TextConsole::FlushText();
  // Both halves of an extended key, so nothing is left pending for the line editor.
  if (BiosConsole::ReadKey() == 0) BiosConsole::ReadKey();
}

// Puts the stored header and length back. The order is what keeps the program whole whatever
// the disk does: the header reaches the medium before the file is cut, because DOS may write
// the shorter length out first, and a file cut back but still starting with the virus's header
// no longer runs at all. A cut that never happens leaves the virus's bytes behind a header
// that no longer loads them.
bool RestoreProgram(Dos::Handle file, const GuardRecord& stored) {
  SeekGuardFile(file, 0);
  // The plain StoredHeader is the record's first 28 bytes.
  if (Dos::WriteFile(file, &stored, kHeaderBytes) != kHeaderBytes || !Dos::CommitFile(file))
    return false;
  uint32_t length = stored.StoredLength;
  SeekGuardFile(file, length);
  Dos::WriteFile(file, nullptr, 0);  // a count of 0 cuts the file here
  return Dos::CommitFile(file) && GuardFileSize(file) == length;
}

}  // namespace

void InfectedCopyName(const CountedString& programPath, CountedString& copyName) {
  // Only a dot in the file name itself starts the extension: one in a directory name does not.
  unsigned dot = 0;  // 1-based; 0 while the file name has no dot
  for (unsigned i = 0; i < programPath.length; ++i) {
    uint8_t c = programPath.chars[i];
    if (IsPathSeparator(c)) dot = 0;
    if (c == '.') dot = i + 1;
  }
  AssignText(copyName, programPath.chars, dot == 0 ? programPath.length : dot - 1);
  for (uint8_t c : kCopyExtension.chars) AppendChar(copyName, c);
}

bool CopyFileBody(Dos::Handle from, Dos::Handle to) {
  uint32_t remaining = GuardFileSize(from);
  uint32_t piece = uint32_t(Dos::LargestFreeParagraphs()) * kParagraph;
  if (piece > kMaxPiece) piece = kMaxPiece;
  // A heap with no free block at all moves nothing: no copy rather than an endless loop.
  if (piece == 0) return false;
  while (remaining != 0) {
    if (piece > remaining) piece = remaining;
    uint16_t count = static_cast<uint16_t>(piece);
    uint16_t segment;
    if (!Dos::AllocateParagraphs(static_cast<uint16_t>((piece + kParagraph - 1) / kParagraph),
                                 segment))
      return false;
    bool moved = Dos::ReadFileFar(from, segment, count) == count &&
                 Dos::WriteFileFar(to, segment, count) == count;
    Dos::FreeParagraphs(segment);
    // A piece short of its count (a full disk, a bad sector) leaves a copy that only looks
    // like one: stop, the caller throws it away.
    if (!moved) return false;
    remaining -= piece;
  }
  return true;
}

CopyOutcome SaveInfectedCopy(GuardWork& work) {
  InfectedCopyName(work.ProgramPath, copyName);
  // A program named *.VIR is its own copy: making way for the new copy would remove it.
  if (IsItself(work.ProgramPath, copyName)) return CopyOutcome::NotSaved;
  temporaryName = copyName;
  for (unsigned i = 0; i < kExtensionLength; ++i)
    temporaryName.chars[copyName.length - kExtensionLength + i] = kTemporaryExtension[i];
  // Only a file made here and now is ever written: a name some file holds already (the user's
  // own DEMO.$$$, the program itself) is left alone, and DOS makes up one that none holds.
  Dos::Handle copy;
  if (!Dos::CreateNewFile(temporaryName, copy)) {
    temporaryName = work.ProgramPath;
    CutToFolder(temporaryName);
    if (!Dos::CreateUniqueFile(temporaryName, copy)) return CopyOutcome::NotSaved;
  }
  SeekGuardFile(work.ProgramFile, 0);
  bool whole = CopyFileBody(work.ProgramFile, copy) && Dos::CommitFile(copy);
  whole = Dos::CloseFile(copy) && whole;
  if (!whole) {
    // A copy short of the file is none; it was made in this run, so it may go.
    Dos::DeleteFile(temporaryName);
    return CopyOutcome::NotSaved;
  }
  // The earlier copy gives way only to a whole one, and the whole one stays on the disk whatever
  // fails from here. DOS renames only onto a free name, so a delete that failed, or one that
  // freed the old copy's clusters but kept its entry, shows as the rename's refusal: the copy
  // then keeps its temporary name. A power cut between the two leaves the same.
  Dos::DeleteFile(copyName);
  return Dos::RenameFile(temporaryName, copyName) ? CopyOutcome::Saved
                                                  : CopyOutcome::KeptUnderTemporaryName;
}

GuardStatus Disinfect(GuardWork& work) {
  // The repair goes ahead without a copy, for it is safe at every step on its own, and with one
  // kept under its temporary name, which is as whole as one under the copy's own.
  if (!work.Switches.NoCopy) {
    CopyOutcome copied = SaveInfectedCopy(work);
    if (!work.Switches.NoAlarm) copyNote = copied;
  }
  uint16_t current = work.FileHead.StoredHeader[kEntrySegmentWord];
  uint16_t stored = work.Stored.StoredHeader[kEntrySegmentWord];
  if (current <= stored) {
    // The virus entered at the start of the file, where cutting cannot remove it.
    if (!work.Switches.NoAlarm) ReportVirusAtStart();
    return GuardStatus::StatusVirusAtStart;
  }
  // A file shorter than it was installed cannot be cut back to its old self, and where in it a
  // virus sits nobody can tell.
  if (GuardFileSize(work.ProgramFile) < work.Stored.StoredLength)
    return GuardStatus::StatusFileShortened;
  if (!RestoreProgram(work.ProgramFile, work.Stored)) return GuardStatus::StatusRepairFailed;
  if (work.Switches.NoAlarm || work.Switches.NoQuery) return GuardStatus::StatusCuredAutomatically;
  return GuardStatus::StatusCuredWithConsent;
}

void WriteCopyNote() {
  if (copyNote == CopyOutcome::Saved) return;
  TextConsole::WriteText(kCopyLine);
  if (copyNote == CopyOutcome::NotSaved) {
    TextConsole::WriteText(kNotSaved);
  } else {
    TextConsole::WriteText(kSavedAs);
    TextConsole::WriteText(temporaryName);
  }
  TextConsole::WriteNewLine();
}

void ForgetCopyNote() { copyNote = CopyOutcome::Saved; }

}  // namespace ExeGuard
