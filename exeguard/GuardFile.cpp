// File helpers of the check: a failed open leaves a handle on which DOS does nothing.
#include "exeguard/GuardInternal.h"

namespace ExeGuard {

void OpenGuardFile(const CountedString& path, uint8_t access, Dos::Handle& file) {
  // Before DOS 3.0 there is no program path; an empty name is never handed to DOS.
  if (path.length == 0 || !Dos::OpenFile(path, access, file)) file = kNoFile;
}

void SeekGuardFile(Dos::Handle file, uint32_t position) {
  uint32_t reached;
  Dos::SeekFile(file, Dos::kSeekFromStart, static_cast<int32_t>(position), reached);
}

uint32_t GuardFileSize(Dos::Handle file) {
  uint32_t here, size;
  if (!Dos::SeekFile(file, Dos::kSeekFromCurrent, 0, here)) return 0;
  if (!Dos::SeekFile(file, Dos::kSeekFromEnd, 0, size)) size = 0;
  SeekGuardFile(file, here);
  return size;
}

}  // namespace ExeGuard
