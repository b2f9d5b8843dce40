#!/usr/bin/env python3
"""Runs build/bench/fields_bench as 11 interleaved repetitions and prints the table of
bench/RESULTS.md: the fastest and the median run of each benchmark, and each pair's ratios.

Usage: bench/report.py [path/to/fields_bench] [--repetitions N] [extra benchmark flags...]
"""
import json
import os
import statistics
import subprocess
import sys

# (ours, peer): each line of the table.
PAIRS = [
    ("BM_ParseReal", "BM_FromCharsDouble"),
    ("BM_ParseReal", "BM_Strtod"),
    ("BM_FormatReal", "BM_ToCharsFixed4"),
    ("BM_FormatReal", "BM_Snprintf"),
    ("BM_ParseInteger", "BM_FromCharsInt"),
    ("BM_FormatInteger", "BM_ToCharsInt"),
    ("BM_EchoFieldecho", "BM_EchoCharconv"),
    ("BM_EchoFieldecho", "BM_EchoLibc"),
    ("BM_EchoFreshFieldecho", "BM_EchoFreshCharconv"),
    ("BM_EchoFreshFieldecho", "BM_EchoFreshLibc"),
    *[(f"BM_ParseRealShape/{k}", f"BM_FromCharsDoubleShape/{k}") for k in range(5)],
    *[(f"BM_FormatRealShape/{k}", f"BM_ToCharsFixed4Shape/{k}") for k in range(5)],
]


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
    out = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true", *extra],
        check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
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
