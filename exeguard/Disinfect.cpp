// Disinfection: save the infected file as a copy, then put back its header and length.
#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"
#include "exeguard/GuardInternal.h"
#include "graphinput/BiosConsole.h"

namespace ExeGuard {

namespace {

constexpr uint32_t kMaxPiece = 65520;  // the largest block that one 16-bit count can move
constexpr uint32_t kParagraph = 16;
constexpr uint16_t kBufferSize = 512;
constexpr uint8_t kLowerCaseBit = 0x20;  // v, i, r less this bit are V, I, R

constexpr CountedText kCopyExtension(".VIR");
constexpr CountedText kAtStart("Вирус расположен в начале файла.");
constexpr CountedText kNoRemoval(" Удаление невозможно.");
constexpr CountedText kPressKey("\r\nНажмите любую клавишу...");

// For a heap with no free block at all: the pieces then go through our own data segment.
uint8_t copyBuffer[kBufferSize];

// The copy name is the path up to its dot and "VIR", so the two name the same file exactly when
// they are as long and the path ends in VIR, in either letter case (DOS ignores it).
bool IsItsOwnCopy(const CountedString& path, const CountedString& copyName) {
  if (path.length != copyName.length) return false;
  for (unsigned i = path.length - 3u; i < path.length; ++i)
    if ((path.chars[i] & ~kLowerCaseBit) != copyName.chars[i]) return false;
  return true;
}

bool IsPathSeparator(uint8_t c) { return c == '\\' || c == '/' || c == ':'; }

void ReportVirusAtStart() {
  TextConsole::WriteText(kAtStart);
  TextConsole::WriteText(kNoRemoval);
  TextConsole::WriteText(kPressKey);
  TextConsole::FlushText();
  // Both halves of an extended key, so nothing is left pending for the line editor.
  if (BiosConsole::BiosReadKey() == 0) BiosConsole::BiosReadKey();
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

void CopyFileBody(Dos::Handle from, Dos::Handle to) {
  uint32_t remaining = GuardFileSize(from);
  uint32_t piece = uint32_t(Dos::LargestFreeParagraphs()) * kParagraph;
  if (piece > kMaxPiece) piece = kMaxPiece;
  bool onHeap = piece != 0;
  if (!onHeap) piece = kBufferSize;
  while (remaining != 0) {
    if (piece > remaining) piece = remaining;
    uint16_t count = static_cast<uint16_t>(piece);
    uint16_t segment;
    // Only what was read goes out: after a failed read the count of 0 cuts the copy where it
    // already ends.
    if (!onHeap) {
      Dos::WriteFile(to, copyBuffer, Dos::ReadFile(from, copyBuffer, count));
    } else if (Dos::AllocateParagraphs(static_cast<uint16_t>((piece + kParagraph - 1) / kParagraph),
                                       segment)) {
      Dos::WriteFileFar(to, segment, Dos::ReadFileFar(from, segment, count));
      Dos::FreeParagraphs(segment);
    }
    // The bytes asked for, not those moved: a failing disk cannot keep the loop going.
    remaining -= piece;
  }
}

void SaveInfectedCopy(GuardWork& work) {
  CountedString copyName;
  InfectedCopyName(work.ProgramPath, copyName);
  // A program named *.VIR is its own copy: creating that would empty it before the repair.
  if (IsItsOwnCopy(work.ProgramPath, copyName)) return;
  Dos::Handle copy;
  CreateGuardFile(copyName, copy);
  SeekGuardFile(work.ProgramFile, 0);
  CopyFileBody(work.ProgramFile, copy);
  Dos::CloseFile(copy);
}

void Disinfect(GuardWork& work) {
  if (!work.Switches.NoCopy) SaveInfectedCopy(work);
  uint16_t current = work.FileHead.StoredHeader[kEntrySegmentWord];
  uint16_t stored = LoadedRecord.StoredHeader[kEntrySegmentWord];
  if (current <= stored) {
    // The virus entered at the start of the file, where cutting cannot remove it.
    if (!work.Switches.NoAlarm) ReportVirusAtStart();
    GuardStatus = StatusVirusAtStart;
    return;
  }
  SeekGuardFile(work.ProgramFile, 0);
  // The plain StoredHeader is the record's first 28 bytes.
  uint16_t written = Dos::WriteFile(work.ProgramFile, &LoadedRecord, kHeaderBytes);
  SeekGuardFile(work.ProgramFile, static_cast<uint32_t>(LoadedRecord.StoredLength));
  Dos::WriteFile(work.ProgramFile, nullptr, 0);  // a count of 0 cuts the file here
  // Header and cut both taken (the size is the one DOS reports now), and both on the medium.
  bool repaired =
      written == kHeaderBytes &&
      GuardFileSize(work.ProgramFile) == static_cast<uint32_t>(LoadedRecord.StoredLength) &&
      Dos::CommitFile(work.ProgramFile);
  if (!repaired)
    GuardStatus = StatusRepairFailed;
  else if (work.Switches.NoAlarm || work.Switches.NoQuery)
    GuardStatus = StatusCuredAutomatically;
  else
    GuardStatus = StatusCuredWithConsent;
}

}  // namespace ExeGuard
