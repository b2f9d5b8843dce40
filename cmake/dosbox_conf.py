#!/usr/bin/env python3
"""The project's DOSBox configuration (scripts/dosbox.conf) as the web page reads it.

  dosbox_conf.py CONF OUT.js    an ES module with the sections the page's emulator takes: all but
                                the desktop window's [sdl] and [render], since the page draws the
                                screen itself
"""
import configparser
import json
import os
import sys

WINDOW_SECTIONS = ("sdl", "render")


def page_sections(path):
    conf = configparser.ConfigParser(interpolation=None)
    with open(path, encoding="ascii") as f:
        conf.read_file(f)
    return {name: dict(conf[name]) for name in conf.sections() if name not in WINDOW_SECTIONS}


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    text = ("// Made by cmake/dosbox_conf.py from scripts/dosbox.conf: edit that file.\n"
            "export const dosboxSections = " + json.dumps(page_sections(argv[1]), indent=1) + ";\n")
    try:
        if open(argv[2], encoding="utf-8").read() == text:
            return
    except OSError:
        pass
    os.makedirs(os.path.dirname(argv[2]) or ".", exist_ok=True)
    with open(argv[2], "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)
