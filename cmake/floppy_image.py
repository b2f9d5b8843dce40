#!/usr/bin/env python3
"""A full 1.44 MB floppy for the web edition: the program with too little room beside it.

  floppy_image.py DEMO.EXE CGA.BGI OUT.IMG

The image holds DEMO.EXE and CGA.BGI and a filler file, FILLER.BIN, that leaves free half of
DEMO.EXE's size (in whole clusters): room for the test virus's infections, which add a few
hundred to a few thousand bytes, and for the repair, which writes inside the file, but never for
the copy of an infected DEMO.EXE, which is larger than the program itself. Made with mtools.
"""
import os
import re
import subprocess
import sys

FLOPPY_BYTES = 1474560
# A fixed volume serial number and the files' own dates: the same inputs make the same image.
SERIAL = "0x20270102"


def mtools(*args):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
    r = subprocess.run(list(args), capture_output=True, env=env, text=True)
    if r.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), (r.stderr or r.stdout).strip()))
    return r.stdout


def free_bytes(image):
    listing = mtools("mdir", "-i", image, "::")
    found = re.search(r"([\d ,.]+) bytes free", listing)
    if not found:
        sys.exit("mdir gave no free space:\n" + listing)
    return int(re.sub(r"[^\d]", "", found.group(1)))


def cluster_bytes(image):
    info = mtools("minfo", "-i", image, "::")
    sector = int(re.search(r"sector size: (\d+)", info).group(1))
    per_cluster = int(re.search(r"cluster size: (\d+) sectors", info).group(1))
    return sector * per_cluster


def make(program, driver, out):
    tmp = out + ".part"
    with open(tmp, "wb") as f:
        f.truncate(FLOPPY_BYTES)
    mtools("mformat", "-i", tmp, "-f", "1440", "-N", SERIAL, "-v", "FULL", "::")
    for path in (program, driver):
        mtools("mcopy", "-m", "-i", tmp, path, "::/" + os.path.basename(path).upper())
    cluster = cluster_bytes(tmp)
    program_size = os.path.getsize(program)
    keep = program_size // 2 // cluster * cluster
    filler = free_bytes(tmp) - keep
    if filler <= 0:
        sys.exit("the floppy has only %d bytes free beside the program" % free_bytes(tmp))
    filler_path = out + ".filler"
    with open(filler_path, "wb") as f:
        f.write(bytes(filler))
    os.utime(filler_path, (os.path.getmtime(program),) * 2)
    mtools("mcopy", "-m", "-i", tmp, filler_path, "::/FILLER.BIN")
    os.remove(filler_path)
    left = free_bytes(tmp)
    if left != keep or left >= program_size:
        sys.exit("the floppy has %d bytes free, meant %d (DEMO.EXE is %d bytes)" % (left, keep, program_size))
    os.replace(tmp, out)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    make(argv[1], argv[2], argv[3])


if __name__ == "__main__":
    main(sys.argv)
