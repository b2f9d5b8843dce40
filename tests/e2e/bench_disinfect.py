"""Benchmark (not a test): disinfecting a 300 KB infected DEMO.EXE in DOSBox against DOS COPY of
the same file, in the same DOSBox run.

The file: DEMO.EXE padded to 300 KB with bytes behind its image, protected at its first start,
then infected with `infect append` (so the header's page counts now cover all 300 KB). Each
round, inside one batch file:

  copy    COPY DEMO.EXE COPY.VIR             the file copied by DOS (DOSBox's own command)
  fcopy   FCOPY.EXE DEMO.EXE COPY.VIR        the same copy by a DOS program (FileCopy.cpp)
  cure    DEMO.EXE /NOALARM                  copy to DEMO.VIR, header and length put back
  repair  DEMO.EXE /NOALARM /NOCOPY          header and length put back, no copy
  load    DEMO.EXE /NOANTI                   the infected program loaded and ended, no check
  clean   DEMO.EXE /NOALARM on the repaired file   start-up, check, end (no disinfection)

CGA.BGI is left out, so every start ends right after the self-check (graphics set-up fails,
exit code 0). Before each measured command the infected bytes are put back (not measured).
The batch writes a marker file right before and right after each measured command; the host
polls for them, so each interval includes one marker write, measured as `empty`.

  python3 tests/e2e/bench_disinfect.py [BUILD_DIR] [ROUNDS]
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testbench"))

SIZE = int(os.environ.get("BENCH_KB", "300")) * 1024


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    os.environ["E2E_DOS_DIR"] = os.path.join(build, "dos")
    os.environ.setdefault("E2E_INFECT", os.path.join(build, "tools", "infect"))
    import dosbench as db  # reads both variables when it is first imported
    db.require_tools()

    with db.Bench("bench-disinfect") as bench:
        d = bench.drive(bgi=False)
        exe = os.path.join(d, "DEMO.EXE")
        demo = db.read(exe)
        # Behind the image: bytes DOS does not load for the protected program.
        db.write(exe, demo + bytes((i * 7) & 0xFF for i in range(SIZE - len(demo))))
        s = bench.run([db.Step("DEMO.EXE", stdout=True)], d=d)
        installed = db.read(exe)
        if len(installed) != SIZE or installed == demo:
            raise db.BenchError("installation of the padded file failed")
        db.infect("append", exe)
        infected = db.read(exe)
        db.write(os.path.join(d, "INF.BIN"), infected)
        db.write(os.path.join(d, "CLEAN.BIN"), installed)
        db.write(os.path.join(d, "FCOPY.EXE"), db.built("FCOPY.EXE"))

        kinds = [
            ("empty", []),
            ("copy", ["COPY DEMO.EXE COPY.VIR > NUL"]),
            ("fcopy", ["FCOPY.EXE DEMO.EXE COPY.VIR"]),
            ("cure", ["DEMO.EXE /NOALARM > NUL"]),
            ("repair", ["DEMO.EXE /NOALARM /NOCOPY > NUL"]),
            ("load", ["DEMO.EXE /NOANTI > NUL"]),
            ("clean", ["DEMO.EXE /NOALARM > NUL"]),
        ]
        lines = ["@ECHO OFF", "D:", "CD \\"]
        markers = []
        for r in range(rounds):
            for kind, commands in kinds:
                # Set-up, not measured: the infected (or, for clean, the repaired) file back, no
                # copies left from the round before.
                lines.append("COPY %s DEMO.EXE > NUL" % ("CLEAN.BIN" if kind == "clean" else "INF.BIN"))
                lines.append("IF EXIST DEMO.VIR DEL DEMO.VIR")
                lines.append("IF EXIST COPY.VIR DEL COPY.VIR")
                a, b = "A%d%s" % (r, kind[:2].upper()), "B%d%s" % (r, kind[:2].upper())
                lines.append("ECHO x>C:\\%s.TXT" % a)
                lines += commands
                lines.append("ECHO x>C:\\%s.TXT" % b)
                markers.append((kind, a, b))
        lines += ["COPY INF.BIN DEMO.EXE > NUL", "DEMO.EXE /NOALARM > NUL", "C:", "ECHO done>C:\\DONE.TXT"]
        batch = "\r\n".join(lines) + "\r\n"

        with bench.session([], d=d, batch=batch) as s:
            seen = {}
            names = [m for _, a, b in markers for m in (a, b)]
            deadline = time.time() + 600
            i = 0
            while i < len(names) and time.time() < deadline:
                if os.path.exists(os.path.join(s.ctl, names[i] + ".TXT")):
                    seen[names[i]] = time.perf_counter()
                    i += 1
                    continue
                if s.proc.poll() is not None:
                    break
            s.wait_exit(60)
        if i < len(names):
            raise db.BenchError("batch stopped after %d of %d markers" % (i, len(names)))
        # The last command of the batch was a cure: it must have done its job.
        if db.read(os.path.join(d, "DEMO.EXE")) != installed or db.read(os.path.join(d, "DEMO.VIR")) != infected:
            raise db.BenchError("the measured disinfection did not repair the file")
        times = {}
        for kind, a, b in markers:
            times.setdefault(kind, []).append((seen[b] - seen[a]) * 1000)

    med = {k: statistics.median(v) for k, v in times.items()}
    net = {k: med[k] - med["empty"] for k in med}
    print("DOSBox %s rounds, file %d bytes; medians in ms (each includes one marker write, 'empty'):"
          % (rounds, SIZE))
    for kind, _ in kinds:
        v = times[kind]
        print("  %-6s median %7.2f  min %7.2f  max %7.2f   net %7.2f" % (kind, med[kind], min(v), max(v), net[kind]))
    ratio = net["cure"] / net["copy"]
    work = (net["cure"] - net["load"]) / net["copy"]
    print("ratio cure / copy: %.2f (whole program start: load of the infected image, check, copy, repair)" % ratio)
    print("ratio (cure - load) / copy: %.2f (the disinfection alone, without loading the 300 KB image)" % work)
    print("ratio cure / fcopy: %.2f (against a DOS program that copies the same way)" % (net["cure"] / net["fcopy"]))
    print("ratio (cure - repair) / (fcopy - clean): %.2f (the copy inside the disinfection against"
          " the same copy by a DOS program, start-up costs taken out)"
          % ((net["cure"] - net["repair"]) / (net["fcopy"] - net["clean"])))
    print("minimum times: cure %.2f, fcopy %.2f, copy %.2f ms: cure / copy %.2f, cure / fcopy %.2f"
          % (min(times["cure"]), min(times["fcopy"]), min(times["copy"]),
             min(times["cure"]) / min(times["copy"]), min(times["cure"]) / min(times["fcopy"])))


if __name__ == "__main__":
    main()
