// The usage text: one block of CP866 lines, written through the console like every other text.
#include "demo/Usage.h"

#include "console/TextConsole.h"
#include "demo/Version.h"

namespace Demo {

namespace {

// Kept short: every byte of it is in DEMO.EXE.
constexpr char kUsage[] =
    "DEMO " DEMO_VERSION
    " - защита своего файла от вирусов, ввод строки в графике CGA\r\n"
    "DEMO [/NOANTI] [/NOQUERY] [/NOALARM] [/NOCOPY]\r\n"
    " /NOANTI   не проверять файл\r\n"
    " /NOQUERY  найден вирус: не спрашивать, удалить\r\n"
    " /NOALARM  найден вирус: молча удалить\r\n"
    " /NOCOPY   не сохранять зараженный файл в .VIR\r\n"
    "Коды выхода: 0 - норма, 255 - Ctrl-Break, 250 - деление на 0, 251 - INT 3Fh,\r\n"
    "  252 - процессор ниже 80386";

}  // namespace

void WriteUsage() {
  TextConsole::WriteBytes(reinterpret_cast<const uint8_t*>(kUsage), sizeof kUsage - 1);
  TextConsole::WriteNewLine();
}

}  // namespace Demo
