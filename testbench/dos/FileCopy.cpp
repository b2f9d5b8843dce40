// FCOPY.EXE SOURCE TARGET: copies a file the way the disinfection copies the executable (pieces
// as large as the free heap allows, up to 65520 bytes, each read into a block taken and given
// back), so that the disinfection benchmark has a DOS program to compare with as well as COPY,
// which DOSBox runs as a command of its own, outside the emulated machine.
#include "platform/Dos.h"
#include "platform/Runtime.h"

namespace {

constexpr uint32_t kMaxPiece = 65520;

// The command tail's first two blank-separated words.
void Words(CountedString& first, CountedString& second) {
  CountedString tail;
  Runtime::CommandTail(tail);
  first.length = second.length = 0;
  CountedString* word = &first;
  for (uint8_t i = 0; i < tail.length; ++i) {
    uint8_t c = tail.chars[i];
    if (c <= ' ') {
      if (word == &first && first.length != 0) word = &second;
      continue;
    }
    word->chars[word->length++] = c;
  }
}

}  // namespace

void ProgramMain() {
  CountedString source, target;
  Words(source, target);
  Dos::Handle from, to;
  if (!Dos::OpenFile(source, Dos::kAccessRead, from)) ProgramExit(1);
  if (!Dos::CreateFile(target, to)) ProgramExit(2);
  uint32_t size, ignored;
  Dos::SeekFile(from, Dos::kSeekFromEnd, 0, size);
  Dos::SeekFile(from, Dos::kSeekFromStart, 0, ignored);
  uint32_t piece = uint32_t(Dos::LargestFreeParagraphs()) * 16;
  if (piece > kMaxPiece) piece = kMaxPiece;
  for (uint32_t remaining = size; remaining != 0 && piece != 0; remaining -= piece) {
    if (piece > remaining) piece = remaining;
    uint16_t segment;
    if (!Dos::AllocateParagraphs(static_cast<uint16_t>((piece + 15) / 16), segment)) ProgramExit(3);
    Dos::WriteFileFar(to, segment, Dos::ReadFileFar(from, segment, static_cast<uint16_t>(piece)));
    Dos::FreeParagraphs(segment);
  }
  Dos::CloseFile(to);
  Dos::CloseFile(from);
}

void ProgramExit(uint8_t exitCode) { Runtime::Terminate(exitCode); }
