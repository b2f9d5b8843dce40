// Host backend of platform/Dos.h: in-memory files, heap blocks and the console handles.
#include <algorithm>

#include "platform/Dos.h"
#include "platform/host/FakeMachine.h"

namespace {

using Fake::machine;

constexpr uint16_t kFirstFileHandle = 5;
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorBadHandle = 6;
constexpr uint16_t kErrorNoMemory = 8;
constexpr uint16_t kErrorWriteProtect = 150;  // 150 + critical error 0
constexpr uint16_t kErrorWriteFault = 29;
constexpr uint16_t kErrorFileExists = 80;

std::string PathOf(const CountedString& path) {
  return std::string(reinterpret_cast<const char*>(path.chars), path.length);
}

bool Fail(uint16_t error) {
  machine().lastError = error;
  return false;
}

// Logs a file call; true when the test made this one fail.
bool Refused(const std::string& call) {
  Fake::Machine& m = machine();
  m.fileCalls.push_back(call);
  const int index = int(m.fileCalls.size()) - 1;
  if (index != m.failCall && (index >= 64 || !((m.failCalls >> index) & 1))) return false;
  m.lastError = kErrorWriteFault;
  return true;
}

void KeepState() {
  Fake::Machine& m = machine();
  if (!m.keepStates) return;
  m.states.push_back(m.files);
  m.stateCalls.push_back(m.fileCalls.size());
}

// The BIOS teletype as DOS console output drives it.
void Teletype(uint8_t c) {
  Fake::Machine& m = machine();
  auto lineFeed = [&m] {
    if (++m.cursorRow == m.rows) {
      m.cursorRow = m.rows - 1;
      std::copy(m.screen.begin() + m.columns, m.screen.end(), m.screen.begin());
      std::fill(m.screen.end() - m.columns, m.screen.end(), ' ');
    }
  };
  switch (c) {
    case 0x07:
      ++m.bells;
      return;
    case 0x08:
      if (m.cursorColumn > 0) --m.cursorColumn;
      return;
    case 0x0D:
      m.cursorColumn = 0;
      return;
    case 0x0A:
      lineFeed();
      return;
    default:
      if (m.cursorColumn >= m.columns || m.cursorRow >= m.rows) return;
      m.screen[m.cursorRow * m.columns + m.cursorColumn] = c;
      if (++m.cursorColumn == m.columns) {
        m.cursorColumn = 0;
        lineFeed();
      }
  }
}

Fake::OpenFile* Find(Dos::Handle handle) {
  auto it = machine().handles.find(handle);
  return it == machine().handles.end() ? nullptr : &it->second;
}

// The file as this handle sees it: DOS's buffers once they hold it, else the medium.
std::vector<uint8_t>& Contents(Fake::OpenFile& f) {
  return f.buffered ? f.buffer : machine().files[f.path].bytes;
}

// Writing a handle's buffers back: a medium that refuses them leaves them dirty; otherwise the
// new length reaches the medium first, then the data.
bool WriteBack(Fake::OpenFile& f) {
  if (!f.buffered) return true;
  if (machine().writeBehindRefused) return Fail(kErrorWriteProtect);
  std::vector<uint8_t>& medium = machine().files[f.path].bytes;
  medium.resize(f.buffer.size());
  KeepState();
  medium = f.buffer;
  KeepState();
  f.buffered = false;
  return true;
}

Dos::Handle NewHandle(const std::string& path, uint8_t access) {
  Dos::Handle h = kFirstFileHandle;
  while (machine().handles.count(h)) ++h;
  Fake::OpenFile& f = machine().handles[h];
  f.path = path;
  f.access = access;
  return h;
}

uint16_t ReadInto(Dos::Handle handle, uint8_t* buffer, uint16_t count) {
  Fake::Machine& m = machine();
  if (handle == Dos::kStdIn) {
    m.stdinReads.push_back(count);
    if (m.stdinIsNul) {
      std::fill_n(buffer, count, 0);
      return count;
    }
    // The console delivers at most one line per read, its CR LF included.
    size_t n = std::min<size_t>(count, m.stdinBytes.size());
    size_t lf = m.stdinBytes.find('\n');
    if (lf != std::string::npos) n = std::min(n, lf + 1);
    std::copy_n(m.stdinBytes.begin(), n, buffer);
    m.stdinBytes.erase(0, n);
    return static_cast<uint16_t>(n);
  }
  Fake::OpenFile* f = Find(handle);
  if (f == nullptr) return Fail(kErrorBadHandle), 0;
  if (Refused("read " + f->path)) return 0;
  const std::vector<uint8_t>& bytes = Contents(*f);
  size_t n = f->position >= bytes.size() ? 0 : std::min<size_t>(count, bytes.size() - f->position);
  n = std::min<size_t>(n, m.maxReadCount);
  std::copy_n(bytes.begin() + f->position, n, buffer);
  f->position += n;
  return static_cast<uint16_t>(n);
}

uint16_t WriteFrom(Dos::Handle handle, const uint8_t* buffer, uint16_t count) {
  Fake::Machine& m = machine();
  if (handle == Dos::kStdOut) {
    std::string text(reinterpret_cast<const char*>(buffer), count);
    m.stdoutBytes += text;
    m.stdoutWrites.push_back(text);
    // DOS itself draws a Tab as blanks to the next multiple of 8 columns (counted here from the
    // BIOS cursor, as DOSBox does); everything else goes to the BIOS teletype.
    if (m.stdoutIsDevice)
      for (uint8_t c : text) {
        if (c != '\t') {
          Teletype(c);
          continue;
        }
        do Teletype(' ');
        while (m.cursorColumn % 8 != 0);
      }
    return count;
  }
  Fake::OpenFile* f = Find(handle);
  if (f == nullptr) return Fail(kErrorBadHandle), 0;
  m.writeCounts.push_back(count);
  if (Refused((count == 0 ? "cut " : "write ") + f->path)) return 0;
  if (m.writeProtected) return Fail(kErrorWriteProtect), 0;
  if (m.readOnlyMedium || f->access == Dos::kAccessRead) return Fail(kErrorAccessDenied), 0;
  if ((m.writeBehindRefused || m.writeBehind) && !f->buffered) {
    f->buffer = m.files[f->path].bytes;
    f->buffered = true;
  }
  std::vector<uint8_t>& bytes = Contents(*f);
  if (count == 0) {
    bytes.resize(f->position);
    KeepState();
    return 0;
  }
  uint32_t n = std::min<uint32_t>(count, m.maxWriteCount);
  if (m.diskFree >= 0) {
    int64_t growth = int64_t(f->position) + n - int64_t(bytes.size());
    if (growth > m.diskFree)
      n = static_cast<uint32_t>(std::max<int64_t>(0, n - (growth - m.diskFree)));
  }
  if (f->position + n > bytes.size()) {
    if (m.diskFree >= 0) m.diskFree -= f->position + n - bytes.size();
    bytes.resize(f->position + n);
  }
  std::copy_n(buffer, n, bytes.begin() + f->position);
  f->position += n;
  KeepState();
  return static_cast<uint16_t>(n);
}

// AH=3Ch ("create"), or AH=5Bh and 5Ah's own create ("create-new", "create-unique"), which
// refuse a name that a file holds where AH=3Ch empties the file.
bool Create(const std::string& call, const std::string& path, Dos::Handle& handle) {
  Fake::Machine& m = machine();
  const bool onlyNew = call != "create";
  m.opened.push_back(path);
  if (path.empty()) return Fail(kErrorFileNotFound);
  if (Refused(call + " " + path)) return false;
  if (m.writeProtected) return Fail(kErrorWriteProtect);
  if (m.readOnlyMedium) return Fail(kErrorAccessDenied);
  auto it = m.files.find(path);
  if (it != m.files.end() && onlyNew) return Fail(kErrorFileExists);
  if (it != m.files.end() && it->second.readOnly) return Fail(kErrorAccessDenied);
  handle = NewHandle(path, Dos::kAccessReadWrite);
  if (m.writeBehindRefused)
    m.handles[handle].buffered = true;  // an empty file, in the buffers only
  else
    m.files[path].bytes.clear();
  KeepState();
  return true;
}

uint8_t* FarAddress(uint16_t segment) { return &machine().memory[uint32_t(segment) << 4]; }

}  // namespace

namespace Dos {

bool OpenFile(const CountedString& path, uint8_t access, Handle& handle) {
  Fake::Machine& m = machine();
  m.opened.push_back(PathOf(path));
  if (Refused("open " + PathOf(path))) return false;
  auto it = m.files.find(PathOf(path));
  if (path.length == 0 || it == m.files.end()) return Fail(kErrorFileNotFound);
  if (access != kAccessRead && it->second.readOnly) return Fail(kErrorAccessDenied);
  handle = NewHandle(PathOf(path), access);
  return true;
}

bool CreateFile(const CountedString& path, Handle& handle) {
  return Create("create", PathOf(path), handle);
}

bool CreateNewFile(const CountedString& path, Handle& handle) {
  return Create("create-new", PathOf(path), handle);
}

bool CreateUniqueFile(CountedString& path, Handle& handle) {
  Fake::Machine& m = machine();
  if (path.length > 255 - 12) return false;
  for (const std::string& name : m.uniqueNames) {
    if (m.files.count(PathOf(path) + name)) continue;
    if (!Create("create-unique", PathOf(path) + name, handle)) return false;
    for (char c : name) AppendChar(path, static_cast<uint8_t>(c));
    return true;
  }
  return Fail(kErrorFileExists);
}

bool DeleteFile(const CountedString& path) {
  Fake::Machine& m = machine();
  if (Refused("delete " + PathOf(path))) {
    auto it = m.files.find(PathOf(path));
    if (m.failedDeleteFreesClusters && it != m.files.end() && it->second.bytes.size() > 512) {
      it->second.bytes.resize(512);
      KeepState();
    }
    return false;
  }
  if (m.writeProtected) return Fail(kErrorWriteProtect);
  auto it = m.files.find(PathOf(path));
  if (it == m.files.end()) return Fail(kErrorFileNotFound);
  if (m.readOnlyMedium || it->second.readOnly) return Fail(kErrorAccessDenied);
  m.files.erase(it);
  KeepState();
  return true;
}

bool RenameFile(const CountedString& from, const CountedString& to) {
  Fake::Machine& m = machine();
  if (Refused("rename " + PathOf(from) + " " + PathOf(to))) return false;
  if (m.writeProtected) return Fail(kErrorWriteProtect);
  auto it = m.files.find(PathOf(from));
  if (it == m.files.end()) return Fail(kErrorFileNotFound);
  if (m.readOnlyMedium || m.files.count(PathOf(to))) return Fail(kErrorAccessDenied);
  Fake::File moved = it->second;
  m.files.erase(it);
  m.files[PathOf(to)] = moved;
  KeepState();
  return true;
}

uint16_t ReadFile(Handle handle, void* buffer, uint16_t count) {
  return ReadInto(handle, static_cast<uint8_t*>(buffer), count);
}

uint16_t ReadFileFar(Handle handle, uint16_t segment, uint16_t count) {
  return ReadInto(handle, FarAddress(segment), count);
}

uint16_t WriteFile(Handle handle, const void* buffer, uint16_t count) {
  return WriteFrom(handle, static_cast<const uint8_t*>(buffer), count);
}

uint16_t WriteFileFar(Handle handle, uint16_t segment, uint16_t count) {
  return WriteFrom(handle, FarAddress(segment), count);
}

bool SeekFile(Handle handle, uint8_t method, int32_t offset, uint32_t& position) {
  Fake::OpenFile* f = Find(handle);
  if (f == nullptr) return Fail(kErrorBadHandle);
  int64_t base = method == kSeekFromStart     ? 0
                 : method == kSeekFromCurrent ? int64_t(f->position)
                                              : int64_t(Contents(*f).size());
  if (base + offset < 0) return Fail(131);
  f->position = static_cast<uint32_t>(base + offset);
  position = f->position;
  return true;
}

bool CommitFile(Handle handle) {
  Fake::OpenFile* f = Find(handle);
  if (f == nullptr) return Fail(kErrorBadHandle);
  ++machine().commits;
  if (Refused("commit " + f->path)) return false;
  return machine().commitUnknown || WriteBack(*f);
}

bool CloseFile(Handle handle) {
  Fake::OpenFile* f = Find(handle);
  if (f == nullptr) return Fail(kErrorBadHandle);
  bool written = !Refused("close " + f->path) && WriteBack(*f);
  machine().handles.erase(handle);  // DOS gives the handle up all the same
  return written;
}

bool DeviceInfo(Handle handle, uint16_t& info) {
  if (handle == kStdIn && machine().stdinIsNul) {
    info = 0x8084;  // a character device, the NUL one
    return true;
  }
  if (handle == kStdOut || handle == kStdIn) {
    info = machine().stdoutIsDevice ? 0x80D3 : 0x0002;
    return true;
  }
  if (Find(handle) == nullptr) return Fail(kErrorBadHandle);
  info = 0x0002;
  return true;
}

uint8_t MajorVersion() { return machine().dosMajor; }
uint16_t PspSegment() { return machine().pspSegment; }

void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds, uint8_t& hundredths) {
  hours = machine().hours;
  minutes = machine().minutes;
  seconds = machine().seconds;
  hundredths = machine().hundredths;
}

void SetVector(uint8_t vector, uint16_t segment, uint16_t offset) {
  uint8_t* v = &machine().memory[vector * 4];
  v[0] = offset & 0xFF;
  v[1] = offset >> 8;
  v[2] = segment & 0xFF;
  v[3] = segment >> 8;
}

uint16_t LargestFreeParagraphs() { return machine().freeParagraphs; }

bool AllocateParagraphs(uint16_t paragraphs, uint16_t& segment) {
  Fake::Machine& m = machine();
  if (paragraphs > m.freeParagraphs) return Fail(kErrorNoMemory);
  if (uint32_t(m.nextSegment) + paragraphs > 0xA000) m.nextSegment = 0x3000;
  segment = m.nextSegment;
  m.nextSegment += paragraphs;
  m.freeParagraphs -= paragraphs;
  m.blocks[segment] = paragraphs;
  m.allocations.push_back(paragraphs);
  return true;
}

void FreeParagraphs(uint16_t segment) {
  Fake::Machine& m = machine();
  auto it = m.blocks.find(segment);
  if (it == m.blocks.end()) return;
  m.freeParagraphs += it->second;
  m.blocks.erase(it);
}

// The fake program owns no block of its own: only the run-time's start-up shrinks it.
bool ResizeParagraphs(uint16_t, uint16_t) { return true; }

void Exit(uint8_t exitCode) {
  machine().exitCodes.push_back(exitCode);
  throw Fake::Exit{exitCode};
}

}  // namespace Dos
