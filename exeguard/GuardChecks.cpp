// What the check makes sure of before it writes into the program: that the record's place is
// still as built, and that a stored header it would restore is an MZ header for this file.
#include "exeguard/GuardInternal.h"

namespace ExeGuard {

namespace {

constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kParagraphBytes = 16;
constexpr uint32_t kRelocationBytes = 4;  // one segment:offset per entry
// The farthest position a seek from the start reaches: DOS takes the offset as signed.
constexpr uint32_t kFarthestPosition = 0x7FFFFFFF;

constexpr unsigned kLastPageWord = Mz::kLastPageBytes / 2;
constexpr unsigned kPagesWord = Mz::kPages / 2;
constexpr unsigned kRelocationsWord = Mz::kRelocations / 2;
constexpr unsigned kRelocationTableWord = Mz::kRelocationTable / 2;

uint32_t HeaderBytes(const GuardRecord& header) {
  return uint32_t(header.StoredHeader[kHeaderParagraphsWord]) * kParagraphBytes;
}

}  // namespace

uint32_t DescribedLength(const GuardRecord& header) {
  uint32_t pages = header.StoredHeader[kPagesWord];
  uint32_t lastPage = header.StoredHeader[kLastPageWord] % kPageBytes;  // 0: the last page is full
  if (pages == 0) return 0;
  return pages * kPageBytes - (lastPage == 0 ? 0 : kPageBytes - lastPage);
}

bool RecordPlaceAsBuilt(Dos::Handle file, const GuardRecord& fileHead, uint32_t position,
                        uint32_t fileSize) {
  // A program that DOS loaded only in part (a read error answered Ignore or Fail) sees zeros
  // where its record and data should be, and computes a position from them: at 0, over its
  // own header, or anywhere. Only a place that still holds the zeros of the file as built is
  // one that has never been installed.
  uint32_t end = position + sizeof(GuardRecord);
  if (fileHead.StoredHeader[0] != Mz::kMagicWord || position < HeaderBytes(fileHead) ||
      end > DescribedLength(fileHead) || end > fileSize)
    return false;
  uint8_t place[sizeof(GuardRecord)];
  SeekGuardFile(file, position);
  if (Dos::ReadFile(file, place, sizeof place) != sizeof place) return false;
  for (uint8_t b : place)
    if (b != 0) return false;
  return true;
}

bool PlausibleRecord(const GuardRecord& plain) {
  // Only what no infection changes in the stored copy: a virus may change any word of the
  // header on disk, the header's size among them, but the record still describes the file as
  // it was installed, and that was this program.
  auto word = [&plain](unsigned i) -> uint32_t { return plain.StoredHeader[i]; };
  uint32_t length = DescribedLength(plain);
  uint32_t headerBytes = HeaderBytes(plain);
  uint32_t relocationsEnd = word(kRelocationTableWord) + word(kRelocationsWord) * kRelocationBytes;
  return word(0) == Mz::kMagicWord && word(kLastPageWord) < kPageBytes && plain.StoredLength != 0 &&
         plain.StoredLength <= kFarthestPosition && length <= plain.StoredLength &&
         headerBytes >= kHeaderBytes && headerBytes < length &&
         (word(kRelocationsWord) == 0 ||
          (word(kRelocationTableWord) >= kHeaderBytes && relocationsEnd <= headerBytes));
}

}  // namespace ExeGuard
