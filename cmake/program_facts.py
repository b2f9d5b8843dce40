#!/usr/bin/env python3
"""The program's facts, written once and made into what each reader needs.

The facts are the start-up check's statuses (exeguard/GuardStatuses.tsv) and the protection
record's place in DEMO.EXE (the link map: the record is the first thing of the data segment,
GUARD_RECORD_START, and the map gives that segment's load address in the file image).

  program_facts.py header TABLE OUT.h          the statuses for the program's C++
  program_facts.py facts TABLE MAP DISINFECT EXE OUT.json OUT.js
                                               statuses, the record's file offset, the lines
                                               about the copy (from the repair's source,
                                               DISINFECT) and the refusal of an older CPU (from
                                               the program, EXE) for the benches (JSON) and the
                                               web page (an ES module)
  program_facts.py infector MAP EXE OUT.h      the record's file offset and the program's header,
                                               by which the test infector knows the program
"""
import json
import os
import re
import sys

RECORD_LENGTH = 35


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 4:
                sys.exit("%s:%d: expected 4 cells separated by tabs, got %d" % (path, number, len(cells)))
            value, name, russian, english = cells
            russian.encode("cp866")  # the program shows it in CP866: every character must exist there
            rows.append({"value": int(value), "name": name, "russian": russian, "english": english})
    values = sorted(r["value"] for r in rows)
    if values != list(range(values[0], values[-1] + 1)):
        sys.exit("%s: the values must run without a gap, got %s" % (path, values))
    return sorted(rows, key=lambda r: r["value"])


def data_offset(map_path, symbol):
    """A symbol of the data segment by its offset in the file: the segment's load address plus
    the symbol's distance from the segment's start."""
    text = open(map_path, encoding="utf-8", errors="replace").read()
    data = re.search(r"^\.data\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+load address 0x([0-9a-f]+)", text, re.M)
    start = re.search(r"^\s+0x([0-9a-f]+)\s+%s( = \.)?\s*$" % re.escape(symbol), text, re.M)
    if not data or not start:
        sys.exit("%s: no .data load address or %s" % (map_path, symbol))
    return int(data.group(2), 16) + int(start.group(1), 16) - int(data.group(1), 16)


def copy_lines(source_path):
    """The lines the repair writes above the status line when the copy is not where it belongs:
    their common start, then "not saved" or "saved as" and the name."""
    text = open(source_path, encoding="utf-8").read()
    found = {}
    for name in ("kCopyLine", "kNotSaved", "kSavedAs"):
        m = re.search(r'constexpr CountedText %s\("([^"]*)"\);' % name, text)
        if not m:
            sys.exit("%s: no %s" % (source_path, name))
        found[name] = m.group(1)
    return {"notSaved": found["kCopyLine"] + found["kNotSaved"], "savedAs": found["kCopyLine"] + found["kSavedAs"]}


def record_offset(map_path):
    """The record's offset in the file: it starts the data segment's record section."""
    return data_offset(map_path, "GUARD_RECORD_START")


def old_cpu(map_path, exe_path):
    """The line and the exit code with which the program refuses a CPU below the 386, read from
    the program as built: the start-up code's line (up to the '$' that ends it for DOS) and its
    exit code byte."""
    with open(exe_path, "rb") as exe:
        image = exe.read()
    at = data_offset(map_path, "OldCpuMessage")
    line = image[at:image.index(b"$", at)].decode("cp866").rstrip("\r\n")
    return {"russian": line, "exitCode": image[data_offset(map_path, "OldCpuExitCode")]}


def write_if_changed(path, text):
    try:
        if open(path, encoding="utf-8").read() == text:
            return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def header(rows):
    lines = [
        "// Made by cmake/program_facts.py from exeguard/GuardStatuses.tsv: edit the table.",
        "#pragma once",
        "",
        "#include <stdint.h>",
        "",
        '#include "common/CountedString.h"',
        "",
        "namespace ExeGuard {",
        "",
        "// What the start-up check found; the driver shows one line for each value.",
        "enum class GuardStatus : int8_t {",
    ]
    lines += ["  %s = %d," % (r["name"], r["value"]) for r in rows]
    lines += ["};", "", "constexpr int8_t kLowestStatus = %d;" % rows[0]["value"],
              "constexpr int8_t kHighestStatus = %d;" % rows[-1]["value"], "",
              "// The line shown for each status.",
              "namespace StatusLine {"]
    lines += ['inline constexpr CountedText k%s("%s");' % (r["name"], r["russian"]) for r in rows]
    lines += ["}  // namespace StatusLine", "",
              "// The lines by value, from kLowestStatus up, one after the other: a length byte and its",
              "// text each. Packed rather than pointed at, since a table of pointers costs the program",
              "// two bytes a line more than the walk to the line.",
              "inline constexpr PackedTexts kStatusLines{"]
    lines += ["    StatusLine::k%s," % r["name"] for r in rows]
    lines += ["};", "", "}  // namespace ExeGuard", ""]
    return "\n".join(lines)


def infector_header(map_path, exe_path):
    with open(exe_path, "rb") as exe:
        linked = exe.read(28)
    header = ", ".join("0x%02X" % b for b in linked)
    return "\n".join([
        "// Made by cmake/program_facts.py from DEMO.EXE and its link map: the program the test",
        "// infector changes, known by its protection record's place and its header as linked.",
        "#pragma once",
        "",
        '#include "tools/Infect.h"',
        "",
        "namespace Infect {",
        "",
        "inline constexpr ProgramFacts kThisProgram = {%d, {%s}};" % (record_offset(map_path), header),
        "",
        "}  // namespace Infect",
        ""])


def main(argv):
    if len(argv) == 4 and argv[1] == "header":
        write_if_changed(argv[3], header(read_table(argv[2])))
    elif len(argv) == 8 and argv[1] == "facts":
        facts = {"statuses": read_table(argv[2]),
                 "record": {"offset": record_offset(argv[3]), "length": RECORD_LENGTH},
                 "copyLines": copy_lines(argv[4]),
                 "oldCpu": old_cpu(argv[3], argv[5])}
        write_if_changed(argv[6], json.dumps(facts, ensure_ascii=False, indent=1) + "\n")
        write_if_changed(argv[7], "// Made by cmake/program_facts.py from the status table, the link map, "
                         "the repair's source and the program: the program's own facts.\nexport const facts = " +
                         json.dumps(facts, ensure_ascii=False, indent=1) + ";\n")
    elif len(argv) == 5 and argv[1] == "infector":
        write_if_changed(argv[4], infector_header(argv[2], argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
