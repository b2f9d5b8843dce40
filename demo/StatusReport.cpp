// The one line that reports the self-check's outcome, then the separator and an empty line.
#include "demo/StatusReport.h"

#include "console/TextConsole.h"
#include "exeguard/ExeGuard.h"

namespace Demo {

namespace {

// The separator line: this many dashes.
constexpr uint8_t kSeparatorLength = 52;

constexpr CountedText kClean("Вирус не обнаружен");
constexpr CountedText kInstalled("Установлена защита файла (Первый запуск)");
constexpr CountedText kCuredWithConsent("Вирус удален с разрешения пользователя");
constexpr CountedText kCuredAutomatically("Вирус удален автоматически");
constexpr CountedText kBlocked("Контроль блокирован ключом /NOANTI");
constexpr CountedText kVirusAtStart("Вирус расположен в начале файла, удаление невозможно");
constexpr CountedText kRecordWriteError("Ошибка записи ключа, защита не установлена");
constexpr CountedText kRepairFailed("Ошибка записи файла при удалении вируса");
constexpr CountedText kCheckFailed("Файл программы недоступен, проверка не выполнена");
constexpr CountedText kDeclined("Вирус не удален по выбору пользователя");
constexpr CountedText kRecordDamaged("Запись защиты повреждена: скопируйте программу заново");

// StatusMessageTable, by GuardStatus from StatusRecordDamaged (-9) to StatusInstalled (1); each
// entry points at a length byte followed by the text.
constexpr int8_t kFirstStatus = ExeGuard::StatusRecordDamaged;
const uint8_t* const StatusMessageTable[] = {
    &kRecordDamaged.length, &kDeclined.length,           &kCheckFailed.length,
    &kRepairFailed.length,  &kRecordWriteError.length,   &kVirusAtStart.length,
    &kBlocked.length,       &kCuredAutomatically.length, &kCuredWithConsent.length,
    &kClean.length,         &kInstalled.length,
};
static_assert(sizeof(StatusMessageTable) / sizeof(StatusMessageTable[0]) ==
              ExeGuard::StatusInstalled - kFirstStatus + 1);

}  // namespace

void WriteStatusLine() {
  int index = ExeGuard::GuardStatus - kFirstStatus;
  if (index < 0 || index >= int(sizeof(StatusMessageTable) / sizeof(StatusMessageTable[0]))) return;
  const uint8_t* message = StatusMessageTable[index];
  TextConsole::WriteBytes(message + 1, message[0]);
  TextConsole::WriteNewLine();
}

void WriteStatusReport() {
  WriteStatusLine();
  for (uint8_t i = 0; i != kSeparatorLength; ++i) TextConsole::WriteChar('-');
  TextConsole::WriteNewLine();
  TextConsole::WriteNewLine();
}

}  // namespace Demo
