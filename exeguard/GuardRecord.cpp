// The protection record: its place in the data segment, its masking and its file position.
#include "exeguard/GuardRecord.h"

#include "platform/Dos.h"
#include "platform/MemoryModel.h"

namespace ExeGuard {

// An explicit section keeps the zero-valued record among the initialised data, so the file
// carries its 35 bytes; in .bss there would be nothing on disk to write the record into.
GuardRecord LoadedRecord __attribute__((section(".data.guard_record"))) = {};

// Two words right before and right after the record: every sector of the file that holds a
// byte of the record holds one of them too. A program that DOS loaded with such a sector missing
// (a read error answered Ignore) sees zeros there, record and mark alike. Volatile: the check
// must read what the loader brought in, not the value written here.
volatile uint16_t RecordMarkBefore __attribute__((section(".data.guard_mark_before"))) =
    kRecordMark;
volatile uint16_t RecordMarkAfter __attribute__((section(".data.guard_mark_after"))) = kRecordMark;

namespace {
constexpr uint16_t kPspParagraphs = 0x10;  // the image is loaded right after the PSP
constexpr uint32_t kParagraphBytes = 16;
}  // namespace

void MaskHeaderWords(GuardRecord& record) {
  for (unsigned i = 0; i < kHeaderWords; ++i) record.StoredHeader[i] ^= record.MaskWord;
}

uint32_t RecordFileOffset(uint16_t headerParagraphs) {
  // DOS loads the image byte for byte at PSP + 10h, so DS's distance from there plus the
  // header's size is the data segment's distance from the start of the file, in paragraphs.
  uint16_t paragraphs = static_cast<uint16_t>(MemoryModel::DataSegment() - Dos::PspSegment() -
                                              kPspParagraphs + headerParagraphs);
  // The product in integers: at most FFFFh × 16, so it is exact, and it gives the bits that
  // converting to a real, multiplying by 16.0 and rounding to the nearest give.
  return uint32_t(paragraphs) * kParagraphBytes + MemoryModel::DataOffset(&LoadedRecord);
}

}  // namespace ExeGuard
