// DOS services through INT 21h.
#include "platform/Dos.h"

#include "platform/MemoryModel.h"
#include "platform/dos/Registers.h"

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint16_t kErrorInvalidFunction = 1;

constexpr uint8_t kMaxPathLength = 255;  // a CountedString's
constexpr uint8_t kMaxNameLength = 12;   // 8 + dot + 3

char asciiz[kMaxPathLength + 1];
char secondAsciiz[256];  // the new name of a rename

// Issues one INT 21h; false when DOS reports an error (carry set). A critical error, which our
// handler answers with "fail", ends the same way.
bool Call(Registers& r) {
  IntCall(kDos, &r, &r);
  return (r.flags & kCarryFlag) == 0;
}

uint16_t PathArgument(const CountedString& path, char* buffer = asciiz) {
  for (uint8_t i = 0; i < path.length; ++i) buffer[i] = static_cast<char>(path.chars[i]);
  buffer[path.length] = 0;
  return MemoryModel::DataOffset(buffer);
}

// AH=3Fh and AH=40h: count bytes at segment:offset.
uint16_t Transfer(uint8_t function, Dos::Handle handle, uint16_t segment, uint16_t offset,
                  uint16_t count) {
  Registers r = OurRegisters();
  r.ah = function;
  r.bx = handle;
  r.cx = count;
  r.ds = segment;
  r.dx = offset;
  if (!Call(r)) return 0;
  // A write that DOS cuts short because the disk is full is not a carry, just a short count.
  return r.ax;
}

// AH=3Ch, 5Ah and 5Bh: a file with normal attributes.
bool Create(uint8_t function, const CountedString& path, Dos::Handle& handle) {
  Registers r = OurRegisters();
  r.ah = function;
  r.cx = 0;  // normal attributes
  r.dx = PathArgument(path);
  if (!Call(r)) return false;
  handle = r.ax;
  return true;
}

}  // namespace

Registers OurRegisters() {
  Registers r{};
  r.ds = r.es = OurDataSegment;
  return r;
}

namespace Dos {

bool OpenFile(const CountedString& path, uint8_t access, Handle& handle) {
  Registers r = OurRegisters();
  r.ah = 0x3D;
  r.al = access;
  r.dx = PathArgument(path);
  if (!Call(r)) return false;
  handle = r.ax;
  return true;
}

bool CreateFile(const CountedString& path, Handle& handle) { return Create(0x3C, path, handle); }

bool CreateNewFile(const CountedString& path, Handle& handle) { return Create(0x5B, path, handle); }

bool CreateUniqueFile(CountedString& path, Handle& handle) {
  // DOS appends a name of up to 12 characters and its 0 behind the folder's.
  if (path.length > kMaxPathLength - kMaxNameLength) return false;
  if (!Create(0x5A, path, handle)) return false;
  unsigned length = 0;
  while (asciiz[length] != 0) ++length;
  AssignText(path, reinterpret_cast<const uint8_t*>(asciiz), length);
  return true;
}

bool DeleteFile(const CountedString& path) {
  Registers r = OurRegisters();
  r.ah = 0x41;
  r.dx = PathArgument(path);
  return Call(r);
}

bool RenameFile(const CountedString& from, const CountedString& to) {
  Registers r = OurRegisters();
  r.ah = 0x56;
  r.dx = PathArgument(from);
  r.di = PathArgument(to, secondAsciiz);  // ES:DI, ES = our data segment
  return Call(r);
}

uint16_t ReadFile(Handle handle, void* buffer, uint16_t count) {
  return Transfer(0x3F, handle, MemoryModel::DataSegment(), MemoryModel::DataOffset(buffer), count);
}

uint16_t ReadFileFar(Handle handle, uint16_t segment, uint16_t count) {
  return Transfer(0x3F, handle, segment, 0, count);
}

uint16_t WriteFile(Handle handle, const void* buffer, uint16_t count) {
  return Transfer(0x40, handle, MemoryModel::DataSegment(), MemoryModel::DataOffset(buffer), count);
}

uint16_t WriteFileFar(Handle handle, uint16_t segment, uint16_t count) {
  return Transfer(0x40, handle, segment, 0, count);
}

bool SeekFile(Handle handle, uint8_t method, int32_t offset, uint32_t& position) {
  Registers r = OurRegisters();
  r.ah = 0x42;
  r.al = method;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  if (!Call(r)) return false;
  position = (uint32_t(r.dx) << 16) | r.ax;
  return true;
}

bool CommitFile(Handle handle) {
  Registers r = OurRegisters();
  r.ah = 0x68;
  r.bx = handle;
  // Before DOS 3.3 the call is unknown (error 1): nothing to do, the close writes back.
  return Call(r) || r.ax == kErrorInvalidFunction;
}

bool CloseFile(Handle handle) {
  Registers r = OurRegisters();
  r.ah = 0x3E;
  r.bx = handle;
  return Call(r);
}

bool DeviceInfo(Handle handle, uint16_t& info) {
  Registers r = OurRegisters();
  r.ah = 0x44;
  r.al = 0x00;
  r.bx = handle;
  if (!Call(r)) return false;
  info = r.dx;
  return true;
}

uint8_t MajorVersion() {
  Registers r = OurRegisters();
  r.ah = 0x30;
  Call(r);
  return r.al;
}

uint16_t PspSegment() {
  Registers r = OurRegisters();
  r.ah = 0x62;
  Call(r);
  return r.bx;
}

void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) {
  Registers r = OurRegisters();
  r.ah = 0x2C;
  Call(r);
  hours = r.ch;
  minutes = r.cl;
  seconds = r.dh;
  hundredths = r.dl;
}

void SetVector(uint8_t vector, uint16_t segment, uint16_t offset) {
  Registers r = OurRegisters();
  r.ah = 0x25;
  r.al = vector;
  r.ds = segment;
  r.dx = offset;
  Call(r);
}

uint16_t LargestFreeParagraphs() {
  Registers r = OurRegisters();
  r.ah = 0x48;
  r.bx = 0xFFFF;
  Call(r);  // fails by design, with the largest block in BX
  return r.bx;
}

bool AllocateParagraphs(uint16_t paragraphs, uint16_t& segment) {
  Registers r = OurRegisters();
  r.ah = 0x48;
  r.bx = paragraphs;
  if (!Call(r)) return false;
  segment = r.ax;
  return true;
}

void FreeParagraphs(uint16_t segment) {
  Registers r = OurRegisters();
  r.ah = 0x49;
  r.es = segment;
  Call(r);
}

bool ResizeParagraphs(uint16_t segment, uint16_t paragraphs) {
  Registers r = OurRegisters();
  r.ah = 0x4A;
  r.es = segment;
  r.bx = paragraphs;
  return Call(r);
}

void Exit(uint8_t exitCode) {
  Registers r = OurRegisters();
  r.ah = 0x4C;
  r.al = exitCode;
  Call(r);
  __builtin_unreachable();
}

}  // namespace Dos
