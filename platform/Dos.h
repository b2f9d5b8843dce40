// DOS services (INT 21h) the system uses, one thin call each.
// Built for DOS from platform/dos, and for the host tests from platform/host.
#pragma once

#include <stdint.h>

#include "common/CountedString.h"

namespace Dos {

using Handle = uint16_t;

constexpr Handle kStdIn = 0;
constexpr Handle kStdOut = 1;

constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessReadWrite = 2;

constexpr uint8_t kSeekFromStart = 0;
constexpr uint8_t kSeekFromCurrent = 1;
constexpr uint8_t kSeekFromEnd = 2;

constexpr uint16_t kDeviceIsCharacter = 0x0080;  // AX=4400h: bit 7 of the device word
constexpr uint16_t kDeviceIsNul = 0x0004;        // and, for a character device, bit 2: NUL

// AH=3Dh: open an existing file, compatibility sharing. The path is made ASCIIZ here.
bool OpenFile(const CountedString& path, uint8_t access, Handle& handle);
// AH=3Ch: create a file with normal attributes, or empty the existing one.
bool CreateFile(const CountedString& path, Handle& handle);
// AH=5Bh: create a file under a name that no file holds yet; false when one does (error 80).
// Unlike AH=3Ch it never empties an existing file.
bool CreateNewFile(const CountedString& path, Handle& handle);
// AH=5Ah (DOS 3.0 and later): create a file under a name that DOS makes up and no file holds.
// path names the folder (ending in a separator, or a drive's colon) and comes back as the new
// file's whole path; a folder too long to take the name fails.
bool CreateUniqueFile(CountedString& path, Handle& handle);
// AH=41h: remove a file; false also when there was none.
bool DeleteFile(const CountedString& path);
// AH=56h: give a file another name in the same directory; false when that name is taken.
bool RenameFile(const CountedString& from, const CountedString& to);
// AH=3Fh: returns the count read, 0 on failure.
uint16_t ReadFile(Handle handle, void* buffer, uint16_t count);
// AH=3Fh into segment:0000 (heap blocks).
uint16_t ReadFileFar(Handle handle, uint16_t segment, uint16_t count);
// AH=40h: returns the count written, 0 on failure. A count of 0 cuts the file at its position.
uint16_t WriteFile(Handle handle, const void* buffer, uint16_t count);
// AH=40h from segment:0000.
uint16_t WriteFileFar(Handle handle, uint16_t segment, uint16_t count);
// AH=42h: move the file position; the new position comes back.
bool SeekFile(Handle handle, uint8_t method, int32_t offset, uint32_t& position);
// AH=68h: write what DOS holds of the file to the medium; false when the medium refuses it.
// A DOS before 3.3 has no such call and writes its buffers back only at the close.
bool CommitFile(Handle handle);
// AH=3Eh; false also when the buffers written back at the close are refused.
bool CloseFile(Handle handle);
// AX=4400h: the device information word of a handle.
bool DeviceInfo(Handle handle, uint16_t& info);

// AH=30h: the major version of DOS (0 for DOS 1.x).
uint8_t MajorVersion();
// AH=62h: segment of our program segment prefix.
uint16_t PspSegment();
// AH=2Ch: time of day.
void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths);
// AH=25h: point an interrupt vector at segment:offset.
void SetVector(uint8_t vector, uint16_t segment, uint16_t offset);

// AH=48h with BX=FFFFh: the largest free block, in paragraphs.
uint16_t LargestFreeParagraphs();
// AH=48h: take a block; false when DOS has none that large.
bool AllocateParagraphs(uint16_t paragraphs, uint16_t& segment);
// AH=49h: give a block back.
void FreeParagraphs(uint16_t segment);
// AH=4Ah: grow or shrink the block at segment (our own memory, from the PSP on).
bool ResizeParagraphs(uint16_t segment, uint16_t paragraphs);

// AH=4Ch: end the program with an exit code. Vectors are not put back here (Runtime::Terminate).
[[noreturn]] void Exit(uint8_t exitCode);

}  // namespace Dos
