#!/usr/bin/env python3
"""cmake --install into a temporary prefix: exactly the files promised, each as the build wrote
it, the installed fieldecho runs, its manual page carries the version.

Usage: test_install.py CMAKE BUILD_DIR PROJECT_NAME VERSION"""

import filecmp
import os
import subprocess
import sys
import tempfile


def files_below(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, names in os.walk(root) for f in names)


def main():
    cmake, build, project, version = sys.argv[1:5]
    share = os.path.join("share", project)
    expected = {
        "bin/fieldecho": os.path.join(build, "tools", "fieldecho"),
        "share/man/man1/fieldecho.1": os.path.join(build, "man", "fieldecho.1"),
        share + "/DEMO.EXE": os.path.join(build, "dos", "DEMO.EXE"),
        share + "/CGA.BGI": os.path.join(build, "dos", "CGA.BGI"),
        share + "/INFECT.EXE": os.path.join(build, "dos", "INFECT.EXE"),
        share + "/README.TXT": os.path.join(build, "dist", "files", "README.TXT"),
    }
    site = os.path.join(build, "web")
    if os.path.exists(os.path.join(site, "index.html")):  # the web edition was built
        for name in files_below(site):
            expected[share + "/web/" + name] = os.path.join(site, name)
    problems = []
    with tempfile.TemporaryDirectory(prefix="install-") as prefix:
        r = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if r.returncode != 0:
            print("cmake --install failed:\n" + r.stdout + r.stderr)
            return 1
        installed = files_below(prefix)
        if installed != sorted(expected):
            problems.append("installed files:\n  missing %s\n  unexpected %s" % (
                sorted(set(expected) - set(installed)), sorted(set(installed) - set(expected))))
        for name, source in expected.items():
            path = os.path.join(prefix, name)
            if os.path.exists(path) and not filecmp.cmp(path, source, shallow=False):
                problems.append("%s is not the build's %s" % (name, source))
        tool = os.path.join(prefix, "bin", "fieldecho")
        if os.path.exists(tool):
            r = subprocess.run([tool, "--version"], capture_output=True, text=True)
            if (r.returncode, r.stdout) != (0, "fieldecho %s\n" % version):
                problems.append("installed fieldecho --version: %r" % ((r.returncode, r.stdout),))
            if not os.access(tool, os.X_OK):
                problems.append("installed fieldecho is not executable")
        page = os.path.join(prefix, "share", "man", "man1", "fieldecho.1")
        if os.path.exists(page):
            with open(page) as f:
                first = f.readline()
            if first != '.TH FIELDECHO 1 "" "%s %s" "User Commands"\n' % (project, version):
                problems.append("manual page's title line: %r" % first)
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok: %d files installed as built" % len(expected))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
