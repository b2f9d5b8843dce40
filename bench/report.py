#!/usr/bin/env python3
"""Runs build/bench/fields_bench as 11 repetitions, each a process of its own that runs every
benchmark once in a random order, and prints the table of bench/RESULTS.md: the fastest and the
median run of each benchmark, and each pair's ratios.

Usage: bench/report.py [path/to/fields_bench] [--repetitions N] [extra benchmark flags...]

While it runs, standard error shows each run as it ends: the benchmark and its repetition.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

# (ours, peer): each line of the table; a pair whose peer was not built (its package missing) is
# left out.
ECHO_PEERS = ["FastFloat", "Charconv", "FastFloatFmt", "DoubleConversion", "Libc", "Limit",
              "Unconverted"]
PAIRS = [
    ("BM_ParseReal", "BM_FastFloatDouble"),
    ("BM_ParseReal", "BM_FromCharsDouble"),
    ("BM_ParseReal", "BM_DoubleConversionParse"),
    ("BM_ParseReal", "BM_Strtod"),
    ("BM_FormatReal", "BM_ToCharsFixed4"),
    ("BM_FormatReal", "BM_FmtFixed4"),
    ("BM_FormatReal", "BM_DoubleConversionFixed4"),
    ("BM_FormatReal", "BM_Snprintf"),
    ("BM_ParseInteger", "BM_FromCharsInt"),
    ("BM_FormatInteger", "BM_ToCharsInt"),
    *[(f"BM_Echo{kind}Fieldecho", f"BM_Echo{kind}{peer}")
      for kind in ("", "Fresh", "Exponent") for peer in ECHO_PEERS],
    *[(f"BM_ParseRealShape/{k}", f"BM_FastFloatDoubleShape/{k}") for k in range(5)],
    *[(f"BM_ParseRealShape/{k}", f"BM_FromCharsDoubleShape/{k}") for k in range(5)],
    *[(f"BM_ParseIntegerShape/{k}", f"BM_FromCharsIntShape/{k}") for k in range(4)],
    *[(f"BM_FormatRealShape/{k}", f"BM_ToCharsFixed4Shape/{k}") for k in range(5)],
    *[(f"BM_FormatRealShape/{k}", f"BM_FmtFixed4Shape/{k}") for k in range(5)],
]


def run_with_progress(binary, repetitions, extra):
    """The runs of every benchmark, as JSON texts: each repetition one process that runs them
    all once in an order of its own, so that a benchmark is reported (and shown on standard
    error) as soon as it ends."""
    listed = subprocess.run([binary, "--benchmark_list_tests=true", *extra], check=True,
                            capture_output=True, text=True).stdout.split()
    texts = []
    with tempfile.TemporaryDirectory(prefix="fields-bench-") as tmp:
        for repetition in range(1, repetitions + 1):
            json_path = os.path.join(tmp, f"repetition-{repetition}.json")
            with subprocess.Popen(
                    [binary, "--benchmark_repetitions=1", "--benchmark_enable_random_interleaving=true",
                     "--benchmark_color=false", f"--benchmark_out={json_path}", "--benchmark_out_format=json",
                     *extra], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as bench:
                done = 0
                for line in bench.stdout:
                    name = line.split(" ", 1)[0]
                    if name in listed:
                        done += 1
                        print(f"repetition {repetition} of {repetitions}: {name} ({done} of {len(listed)})",
                              file=sys.stderr, flush=True)
            if bench.returncode != 0:
                sys.exit(f"{binary} failed with exit code {bench.returncode}")
            with open(json_path) as f:
                texts.append(f.read())
    return texts


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    binary = os.path.join(here, "..", "build", "bench", "fields_bench")
    repetitions = 11
    extra = []
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--repetitions":
            repetitions = int(args.pop(0))
        elif a.startswith("--"):
            extra.append(a)
        else:
            binary = a
    runs = {}
    for b in (b for text in run_with_progress(binary, repetitions, extra) for b in json.loads(text)["benchmarks"]):
        if b.get("run_type") != "iteration":
            continue
        # Time per input for the conversions (ns), per whole echo for the echo (ms).
        items = b["items_per_second"] * b["real_time"] / {"ns": 1e9, "ms": 1e3}[b["time_unit"]]
        per = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / items
        runs.setdefault(b["run_name"], []).append(per)
    def show(name):
        t = runs[name]
        unit = "ms" if name.startswith("BM_Echo") else "ns"
        return f"{min(t):.1f} {unit} (median {statistics.median(t):.1f})"
    print(f"| Ours | Time | Peer | Time | Ratio fastest | Ratio median |")
    print("|---|---|---|---|---|---|")
    for ours, peer in PAIRS:
        if ours not in runs or peer not in runs:
            continue
        fast = min(runs[ours]) / min(runs[peer])
        med = statistics.median(runs[ours]) / statistics.median(runs[peer])
        print(f"| `{ours[3:]}` | {show(ours)} | `{peer[3:]}` | {show(peer)} | **{fast:.2f}** | {med:.2f} |")


if __name__ == "__main__":
    main(sys.argv[1:])
