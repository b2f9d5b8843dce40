// File operations of the check that do nothing on a file whose open failed.
#include "exeguard/GuardInternal.h"

namespace ExeGuard {

void OpenGuardFile(GuardFile& file, const CountedString& path, uint8_t access) {
  // Before DOS 3.0 there is no program path; an empty name is never handed to DOS.
  file.open = path.length != 0 && Dos::OpenFile(path, access, file.handle);
}

void CreateGuardFile(GuardFile& file, const CountedString& path) {
  file.open = path.length != 0 && Dos::CreateFile(path, file.handle);
}

uint16_t ReadGuardFile(GuardFile& file, void* buffer, uint16_t count) {
  return file.open ? Dos::ReadFile(file.handle, buffer, count) : 0;
}

uint16_t WriteGuardFile(GuardFile& file, const void* buffer, uint16_t count) {
  return file.open ? Dos::WriteFile(file.handle, buffer, count) : 0;
}

uint16_t ReadGuardFileFar(GuardFile& file, uint16_t segment, uint16_t count) {
  return file.open ? Dos::ReadFileFar(file.handle, segment, count) : 0;
}

uint16_t WriteGuardFileFar(GuardFile& file, uint16_t segment, uint16_t count) {
  return file.open ? Dos::WriteFileFar(file.handle, segment, count) : 0;
}

void SeekGuardFile(GuardFile& file, uint32_t position) {
  uint32_t reached;
  if (file.open) Dos::SeekFile(file.handle, Dos::kSeekFromStart, static_cast<int32_t>(position), reached);
}

uint32_t GuardFileSize(GuardFile& file) {
  uint32_t here = 0, size = 0;
  if (!file.open || !Dos::SeekFile(file.handle, Dos::kSeekFromCurrent, 0, here)) return 0;
  if (!Dos::SeekFile(file.handle, Dos::kSeekFromEnd, 0, size)) size = 0;
  SeekGuardFile(file, here);
  return size;
}

void CloseGuardFile(GuardFile& file) {
  if (file.open) Dos::CloseFile(file.handle);
  file.open = false;
}

}  // namespace ExeGuard
