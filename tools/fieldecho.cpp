// fieldecho: echoes each line of its files (or of standard input) as the program's echo loop
// would: the word, then the integer and the real in their columns (echo/EchoLine.h).
//
//   fieldecho [FILE]...     FILE "-" is standard input, as are no FILEs at all
//
// Lines end in LF or CR LF; a line longer than the program's 255 bytes is cut as the program
// keeps it, and named on standard error with its file and line number. The integer and the
// real carry over from line to line and from file to file, as in one session of the program.
// Exit code 0 when every file was read and every echo written, 1 when a file could not be read
// or the output not written (each named on standard error), 2 for an unknown option.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <memory>

#include "echo/EchoStream.h"
#include "fastfields/FieldScanner.h"
#include "fastfields/Numbers.h"

namespace {

// The echo line made with the host's fast paths: the bytes of the program's, sooner.
using FastEchoLine =
    Echo::EchoLineOf<FastFields::FindMappedField, FastFields::GetMappedIntField,
                     FastFields::GetMappedRealField, FastFields::FormatShortInteger,
                     FastFields::FormatReal, FastFields::MapLine>;

constexpr char kUsage[] =
    "Usage: fieldecho [FILE]...\n"
    "Echo each line of the FILEs, or of standard input, as DEMO.EXE echoes a typed line: the\n"
    "line's first field as it stands, then its integer in 10 columns and its real in 10 columns\n"
    "with 4 decimals. A number the line does not hold keeps its value from the lines before.\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input. Lines end in LF or CR LF and are\n"
    "CP866 bytes; a line longer than 255 bytes is cut to 255, as the program keeps it, and\n"
    "named on standard error.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 if all went well, 1 if a file could not be read or the output not\n"
    "written, 2 for an unknown option.\n";

int UnknownOption(const char* option) {
  fprintf(stderr, "fieldecho: unknown option '%s'\nTry 'fieldecho --help'.\n", option);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;  // the first FILE
  for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
    if (strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
    if (strcmp(argv[first], "--help") == 0) {
      fputs(kUsage, stdout);
      return fflush(stdout) == 0 ? 0 : 1;
    }
    if (strcmp(argv[first], "--version") == 0) {
      printf("fieldecho %s\n", FIELDECHO_VERSION);
      return fflush(stdout) == 0 ? 0 : 1;
    }
    return UnknownOption(argv[first]);
  }
  static const char* const kStandardInput[] = {"-"};
  const char* const* files = first < argc ? argv + first : kStandardInput;
  const int count = first < argc ? argc - first : 1;

  // The output's buffer is large: it lives on the heap, not the stack.
  auto output = std::make_unique<Echo::EchoOutput>(stdout);
  Echo::ProgramEcho<FastEchoLine> echo;
  int status = 0;
  for (int i = 0; i < count && output->ok(); ++i) {
    const bool standard = strcmp(files[i], "-") == 0;
    const char* name = standard ? "standard input" : files[i];
    FILE* in = standard ? stdin : fopen(files[i], "rb");
    if (in == nullptr) {
      fprintf(stderr, "fieldecho: %s: %s\n", name, strerror(errno));
      status = 1;
      continue;
    }
    errno = 0;
    const bool read = Echo::EchoFile(in, *output, echo, [name](uint64_t line, size_t length) {
      fprintf(stderr, "fieldecho: %s:%llu: line of %zu bytes cut to 255\n", name,
              static_cast<unsigned long long>(line), length);
    });
    if (!read) {
      fprintf(stderr, "fieldecho: %s: %s\n", name, strerror(errno != 0 ? errno : EIO));
      status = 1;
    }
    if (!standard) fclose(in);
  }
  if (!output->Flush()) {
    fprintf(stderr, "fieldecho: standard output: %s\n", strerror(output->error()));
    status = 1;
  }
  return status;
}
