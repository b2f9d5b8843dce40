"""The command line of a test script: its declared cases, one of which CTest runs per test.

A script declares its cases in a list, CASES = [case_a, case_b, ...], and ends with
`main(CASES, globals())`. `python3 test_x.py --list` prints the names (CTest's build reads them
when it configures); `python3 test_x.py NAME...` runs those cases, no name runs them all. A
case_* function that the list leaves out, or a list entry that is no case_* function of the
script, is an error in either mode, so that no case is ever silently not run."""

import ast
import sys
import time
import traceback

from .base import require_tools

PREFIX = "case_"


def declared(cases, module_globals):
    """{name: function} of the declared cases; raises SystemExit (code 2) on a mismatch with
    the script's case_* functions."""
    problems = []
    by_name = {}
    for fn in cases:
        name = getattr(fn, "__name__", "")
        if not name.startswith(PREFIX) or module_globals.get(name) is not fn:
            problems.append("declared case %r is not a case_* function of the script" % (fn,))
            continue
        if name[len(PREFIX):] in by_name:
            problems.append("case %s is declared twice" % name)
        by_name[name[len(PREFIX):]] = fn
    # Read from the script's text too: a case written below the call of main() is not defined
    # yet when main() runs.
    defined = set(name for name, fn in module_globals.items() if callable(fn))
    path = module_globals.get("__file__")
    if path:
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read(), path)
        defined |= set(node.name for node in tree.body if isinstance(node, ast.FunctionDef))
    for name in sorted(defined):
        if name.startswith(PREFIX) and name[len(PREFIX):] not in by_name:
            problems.append("%s is not declared in CASES" % name)
    if problems:
        for p in problems:
            print("error: " + p, file=sys.stderr)
        sys.exit(2)
    return by_name


def main(cases, module_globals, require=require_tools):
    """Runs the cases named on the command line (all when none is named); --list prints them.
    require: the check that the bench's tools are there (another bench passes its own)."""
    by_name = declared(cases, module_globals)
    if sys.argv[1:] == ["--list"]:
        for name in by_name:
            print(name)
        sys.exit(0)
    require()
    names = sys.argv[1:] or sorted(by_name)
    failed = []
    for name in names:
        fn = by_name.get(name)
        if fn is None:
            print("no such case: " + name)
            sys.exit(2)
        t = time.time()
        try:
            fn()
            print("ok   %s (%.1f s)" % (name, time.time() - t))
        except Exception as e:
            traceback.print_exc()
            print("FAIL %s: %s" % (name, e))
            failed.append(name)
    sys.exit(1 if failed else 0)
