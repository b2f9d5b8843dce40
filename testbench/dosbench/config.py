"""The DOSBox configuration of every session: fast and quiet, nothing read from the user's own
files, and an [autoexec] section that mounts the session's folders and runs its batch."""

CONF = """\
[sdl]
fullscreen=false
output=surface
windowresolution=original
usescancodes=true
waitonerror=false
[dosbox]
machine=svga_s3
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[dos]
keyboardlayout=none
[autoexec]
"""


def mount(letter, path, cdrom=False):
    """The autoexec line that shows the host folder path as drive letter."""
    return "mount %s \"%s\"%s" % (letter, path, " -t cdrom" if cdrom else "")


DEFAULT_MACHINE = "svga_s3"


def session_conf(ctl_dir, d_dir, cdrom=False, extra_mounts=(), machine=DEFAULT_MACHINE):
    """A whole configuration: C: is the control folder holding RUN.BAT, D: the program's folder
    (as a CD-ROM drive when cdrom), extra_mounts further (letter, folder) pairs; machine the
    emulated adapter (svga_s3, cga, hercules ...)."""
    lines = [mount("C", ctl_dir), mount("D", d_dir, cdrom)]
    lines += [mount(letter, path) for letter, path in extra_mounts]
    lines += ["C:", "CALL C:\\RUN.BAT", "EXIT"]
    conf = CONF.replace("machine=" + DEFAULT_MACHINE, "machine=" + machine)
    return conf + "\n".join(lines) + "\n"
