// Disinfection: save the infected file as a copy, then put back its header and length.
#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardInternal.h"
#include "graphinput/BiosConsole.h"

namespace ExeGuard {

namespace {

constexpr uint32_t kMaxPiece = 65520;  // the largest block that one 16-bit count can move
constexpr uint32_t kParagraph = 16;

constexpr CountedText kCopyExtension(".VIR");
// The copy is written under the copy's name with this extension first, and takes the copy's
// name only once it is whole.
constexpr uint8_t kTemporaryExtension[] = {'$', '$', '$'};
constexpr unsigned kExtensionLength = sizeof kTemporaryExtension;
constexpr uint8_t kCaseDistance = 'a' - 'A';
constexpr CountedText kAtStart("Вирус расположен в начале файла.");
constexpr CountedText kNoRemoval(" Удаление невозможно.");
constexpr CountedText kPressKey("\r\nНажмите любую клавишу...");
constexpr CountedText kNoCopy("Копия зараженного файла не сохранена");

// A name made from the path by replacing its extension names the same file exactly when the two
// are as long and the path ends in that extension, in either letter case (DOS ignores it).
bool IsItself(const CountedString& path, const CountedString& sibling) {
  if (path.length != sibling.length) return false;
  for (unsigned i = path.length - kExtensionLength; i < path.length; ++i) {
    uint8_t c = path.chars[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - kCaseDistance);
    if (c != sibling.chars[i]) return false;
  }
  return true;
}

// The copy's two names, module variables for the same reason as the check's working state.
CountedString copyName, temporaryName;

bool IsPathSeparator(uint8_t c) { return c == '\\' || c == '/' || c == ':'; }

void ReportVirusAtStart() {
  TextConsole::WriteText(kAtStart);
  TextConsole::WriteText(kNoRemoval);
  TextConsole::WriteText(kPressKey);
  TextConsole::FlushText();
  // Both halves of an extended key, so nothing is left pending for the line editor.
  if (BiosConsole::BiosReadKey() == 0) BiosConsole::BiosReadKey();
}

// Puts the stored header and length back. The order is what keeps the program whole whatever
// the disk does: the header reaches the medium before the file is cut, because DOS may write
// the shorter length out first, and a file cut back but still starting with the virus's header
// no longer runs at all. A cut that never happens leaves the virus's bytes behind a header
// that no longer loads them.
bool RestoreProgram(Dos::Handle file) {
  SeekGuardFile(file, 0);
  // The plain StoredHeader is the record's first 28 bytes.
  if (Dos::WriteFile(file, &LoadedRecord, kHeaderBytes) != kHeaderBytes || !Dos::CommitFile(file))
    return false;
  uint32_t length = static_cast<uint32_t>(LoadedRecord.StoredLength);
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

bool SaveInfectedCopy(GuardWork& work) {
  InfectedCopyName(work.ProgramPath, copyName);
  temporaryName = copyName;
  for (unsigned i = 0; i < kExtensionLength; ++i)
    temporaryName.chars[copyName.length - kExtensionLength + i] = kTemporaryExtension[i];
  // A program named *.VIR is its own copy, one named *.$$$ its own temporary file: creating
  // either would empty it before the repair.
  if (IsItself(work.ProgramPath, copyName) || IsItself(work.ProgramPath, temporaryName))
    return false;
  Dos::Handle copy;
  CreateGuardFile(temporaryName, copy);
  if (copy == kNoFile) return false;
  SeekGuardFile(work.ProgramFile, 0);
  bool whole = CopyFileBody(work.ProgramFile, copy) && Dos::CommitFile(copy);
  whole = Dos::CloseFile(copy) && whole;
  // An earlier copy gives way only to a whole one, and DOS renames only onto a free name. A
  // power cut between the two leaves the whole copy under the temporary name.
  if (whole) {
    Dos::DeleteFile(copyName);
    whole = Dos::RenameFile(temporaryName, copyName);
  }
  if (!whole) Dos::DeleteFile(temporaryName);
  return whole;
}

void Disinfect(GuardWork& work) {
  // The repair goes ahead without a copy: it is safe at every step on its own.
  if (!work.Switches.NoCopy && !SaveInfectedCopy(work) && !work.Switches.NoAlarm) {
    TextConsole::WriteText(kNoCopy);
    TextConsole::WriteNewLine();
  }
  uint16_t current = work.FileHead.StoredHeader[kEntrySegmentWord];
  uint16_t stored = LoadedRecord.StoredHeader[kEntrySegmentWord];
  // A file shorter than it was installed cannot be cut back to its old self either.
  bool behind = current > stored &&
                GuardFileSize(work.ProgramFile) >= static_cast<uint32_t>(LoadedRecord.StoredLength);
  if (!behind) {
    // The virus entered at the start of the file, where cutting cannot remove it.
    if (!work.Switches.NoAlarm) ReportVirusAtStart();
    GuardStatus = StatusVirusAtStart;
    return;
  }
  if (!RestoreProgram(work.ProgramFile))
    GuardStatus = StatusRepairFailed;
  else if (work.Switches.NoAlarm || work.Switches.NoQuery)
    GuardStatus = StatusCuredAutomatically;
  else
    GuardStatus = StatusCuredWithConsent;
}

}  // namespace ExeGuard
