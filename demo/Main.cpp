// The program's entry: the start-up order, graphics set-up, the status report, the main phase.
#include "console/TextConsole.h"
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

namespace {
constexpr CountedText kGraphFailure("Ошибка при установке графического режима");
}

}  // namespace Demo

void ProgramMain() {
  using namespace Demo;
  TextConsole::OpenText();
  // Before the check: the usage text opens no file, changes nothing and stays in text mode.
  if (ExeGuard::UsageAsked()) {
    WriteUsage();
    ProgramExit(0);
  }
  ExeGuard::GuardStartup();
  Graph::SetUpGraphLibrary();
  GraphInput::InstallHighGlyphs();

  GraphDriver = Graph::kCga;
  GraphMode = Graph::kCgaHi;
  const CountedString noPath{};
  Graph::InitGraph(GraphDriver, GraphMode, noPath);
  GraphError = Graph::GraphResult();
  if (GraphError != Graph::kOk) {
    TextConsole::WriteText(kGraphFailure);
    TextConsole::WriteNewLine();
    ProgramExit(0);
  }
  // A VGA BIOS points vector 1Fh back at its own font on every mode set, InitGraph's among
  // them; the early install stands for a BIOS that leaves it alone.
  GraphInput::InstallHighGlyphs();

  WriteStatusReport();
  EchoLoop();
  Graph::CloseGraph();
}

// Every end of the program, the run-time's break and fault handlers included. Nothing else
// runs here: in particular graphics mode stays on after a break.
void ProgramExit(uint8_t exitCode) {
  TextConsole::CloseText();
  Runtime::Terminate(exitCode);
}
