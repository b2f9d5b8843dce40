// The program's entry: the start-up order, graphics set-up, the status report, the main phase.
#include "common/DosNames.h"
#include "console/TextConsole.h"
#include "demo/CommandLine.h"
#include "demo/EchoLoop.h"
#include "demo/StatusReport.h"
#include "demo/Usage.h"
#include "exeguard/ExeGuard.h"
#include "graph/Graph.h"
#include "graphinput/HighGlyphs.h"
#include "platform/Runtime.h"

namespace Demo {

int16_t GraphDriver;
int16_t GraphMode;
int16_t GraphError;
CommandLine commandLine;
ExeGuard::GuardStatus guardStatus;

namespace {
constexpr CountedText kGraphFailure("Ошибка при установке графического режима");

// The folder part of the program's own path, its last separator included; empty when the
// path names none (before DOS 3.0 there is no path at all).
void ProgramDirectory(CountedString& directory) {
  Runtime::ProgramPath(directory);
  CutToFolder(directory);
}

// The driver from the current directory, else from the program's own: a program started
// through PATH in another folder still finds the CGA.BGI installed beside it. A driver file
// that is there but unusable is reported, not passed over.
void EnterGraphics() {
  CountedString directory;
  directory.length = 0;  // the current directory first
  for (;;) {
    GraphDriver = Graph::kCga;
    GraphMode = Graph::kCgaHi;
    Graph::InitGraph(GraphDriver, GraphMode, directory);
    GraphError = Graph::GraphResult();
    if (GraphError != Graph::kFileNotFound || directory.length != 0) return;
    ProgramDirectory(directory);
    if (directory.length == 0) return;
  }
}
}  // namespace

}  // namespace Demo

void ProgramMain() {
  using namespace Demo;
  TextConsole::OpenText();
  // The command line once, for both: the usage text comes before the check, opens no file,
  // changes nothing and stays in text mode.
  ParseCommandLine(commandLine);
  if (commandLine.Usage) {
    WriteUsage();
    ProgramExit(0);
  }
  guardStatus = ExeGuard::GuardStartup(commandLine.Guard);
  Graph::SetUpGraphLibrary();
  GraphInput::InstallHighGlyphs();

  EnterGraphics();
  if (GraphError != Graph::kOk) {
    // The check's outcome still reaches the user: a first start installed the protection, or a
    // record could not be written, even though no graphics screen will show it.
    WriteStatusLine(guardStatus);
    TextConsole::WriteText(kGraphFailure);
    TextConsole::WriteNewLine();
    ProgramExit(0);
  }
  // A VGA BIOS points vector 1Fh back at its own font on every mode set, InitGraph's among
  // them; the early install stands for a BIOS that leaves it alone.
  GraphInput::InstallHighGlyphs();

  WriteStatusReport(guardStatus);
  EchoLoop();
  Graph::CloseGraph();
}

// Every end of the program, the run-time's break and fault handlers included. Nothing else
// runs here: in particular graphics mode stays on after a break.
void ProgramExit(uint8_t exitCode) {
  TextConsole::CloseText();
  Runtime::Terminate(exitCode);
}
