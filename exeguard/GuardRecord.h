// The 35-byte protection record kept inside the executable, its masking and its file position.
#pragma once

#include <stdint.h>

#include "common/MzHeader.h"

namespace ExeGuard {

// The record keeps the fixed part of the MZ header as words.
constexpr unsigned kHeaderBytes = Mz::kFixedHeaderBytes;
constexpr unsigned kHeaderWords = kHeaderBytes / 2;
constexpr unsigned kHeaderParagraphsWord = Mz::kHeaderParagraphs / 2;
constexpr unsigned kEntrySegmentWord = Mz::kInitialCs / 2;

struct __attribute__((packed)) GuardRecord {
  uint16_t StoredHeader[kHeaderWords];  // each word XOR MaskWord
  uint32_t StoredLength;                // a file's length, so never below 0
  uint8_t Installed;
  uint16_t MaskWord;
};
static_assert(sizeof(GuardRecord) == 35, "the record's size is part of every protected file");
static_assert(__builtin_offsetof(GuardRecord, StoredLength) == 28);
static_assert(__builtin_offsetof(GuardRecord, Installed) == 32);
static_assert(__builtin_offsetof(GuardRecord, MaskWord) == 33);

// The record as the loader brought it in with the program; nothing writes it after the start.
extern GuardRecord LoadedRecord;

// The words beside LoadedRecord in the file image, kRecordMark when the loader brought in the
// sectors that hold the record.
constexpr uint16_t kRecordMark = 0x5247;  // "GR"
extern volatile uint16_t RecordMarkBefore;
extern volatile uint16_t RecordMarkAfter;

// XORs the 14 stored words with the record's own MaskWord: masks a plain header, unmasks a
// masked one.
void MaskHeaderWords(GuardRecord& record);

// The byte position of LoadedRecord in the executable, given e_cparhdr as read from the file.
uint32_t RecordFileOffset(uint16_t headerParagraphs);

}  // namespace ExeGuard
