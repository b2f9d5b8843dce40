// The fixed part of an MZ executable's header: its little-endian words by byte offset.
//
// The self-check keeps these 28 bytes in its record; the test infector changes them. Our own
// header is written by the linker script (platform/dos/dos.ld), in the same order.
#pragma once

#include <stdint.h>

namespace Mz {

constexpr uint16_t kMagic = 0x00;             // e_magic: "MZ"
constexpr uint16_t kLastPageBytes = 0x02;     // e_cblp: bytes in the last 512-byte page, 0 = full
constexpr uint16_t kPages = 0x04;             // e_cp: 512-byte pages of the load image and header
constexpr uint16_t kRelocations = 0x06;       // e_crlc
constexpr uint16_t kHeaderParagraphs = 0x08;  // e_cparhdr
constexpr uint16_t kMinAlloc = 0x0A;          // e_minalloc: paragraphs needed behind the image
constexpr uint16_t kMaxAlloc = 0x0C;          // e_maxalloc
constexpr uint16_t kInitialSs = 0x0E;         // e_ss, relative to the load segment
constexpr uint16_t kInitialSp = 0x10;         // e_sp
constexpr uint16_t kChecksum = 0x12;          // e_csum
constexpr uint16_t kInitialIp = 0x14;         // e_ip
constexpr uint16_t kInitialCs = 0x16;         // e_cs, relative to the load segment
constexpr uint16_t kRelocationTable = 0x18;   // e_lfarlc
constexpr uint16_t kOverlay = 0x1A;           // e_ovno
constexpr uint16_t kFixedHeaderBytes = 0x1C;

constexpr uint16_t kMagicWord = 0x5A4D;  // "MZ" read as a little-endian word

}  // namespace Mz
