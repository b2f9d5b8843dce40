"""The DOSBox configuration of every session: the project's one configuration
(scripts/dosbox.conf: fast and quiet, nothing read from the user's own files), and an
[autoexec] section that mounts the session's folders and runs its batch."""

import os
import re

CONF_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "dosbox.conf")

with open(CONF_FILE, encoding="ascii") as f:
    CONF = f.read() + "[autoexec]\n"

DEFAULT_MACHINE = re.search(r"^machine=(\S+)$", CONF, re.M).group(1)


def mount(letter, path, cdrom=False):
    """The autoexec line that shows the host folder path as drive letter."""
    return "mount %s \"%s\"%s" % (letter, path, " -t cdrom" if cdrom else "")


def session_conf(ctl_dir, d_dir, cdrom=False, extra_mounts=(), machine=DEFAULT_MACHINE):
    """A whole configuration: C: is the control folder holding RUN.BAT, D: the program's folder
    (as a CD-ROM drive when cdrom), extra_mounts further (letter, folder) pairs; machine the
    emulated adapter (svga_s3, cga, hercules ...)."""
    lines = [mount("C", ctl_dir), mount("D", d_dir, cdrom)]
    lines += [mount(letter, path) for letter, path in extra_mounts]
    lines += ["C:", "CALL C:\\RUN.BAT", "EXIT"]
    conf = CONF.replace("machine=" + DEFAULT_MACHINE, "machine=" + machine)
    return conf + "\n".join(lines) + "\n"
