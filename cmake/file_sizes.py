#!/usr/bin/env python3
"""The sizes of the files the web page downloads, as the build copies them.

  file_sizes.py OUT.js FILE...    an ES module with each file's size in bytes by its name, so that
                                  the page's loading line knows the total before the first byte
                                  comes, whatever the server sends
"""
import json
import os
import sys

from program_facts import write_if_changed


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    sizes = {os.path.basename(path): os.path.getsize(path) for path in argv[2:]}
    text = ("// Made by cmake/file_sizes.py from the files the build copies: their sizes in bytes.\n"
            "export const fileSizes = " + json.dumps(sizes, indent=1, sort_keys=True) + ";\n")
    write_if_changed(argv[1], text)


if __name__ == "__main__":
    main(sys.argv)
