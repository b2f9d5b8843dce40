"""Disk faults and power cuts under the FreeDOS bench (qemubench.py).

QEMU's block layer stands between the guest and the image of the data disk: `blkdebug` answers
reads or writes of chosen sectors with EIO (always, or the first few times), `blklogwrites` records every write
the guest's disk receives, in order. A recorded run is then replayed as power cuts: the image
before the run with the first k sector writes applied is the disk a cut after k writes leaves.

The data disk is floppy B: or an IDE hard disk C: (QEMU's floppy turns a failed read into a
sector of zeros reported as success; the IDE disk reports the error to the guest, and DOS asks
the critical-error question). One QEMU per case, each with a timeout; cases run side by side.
"""

import concurrent.futures
import hashlib
import os
import struct
import subprocess
import time

import qemubench as qb
from dosbench.base import BenchError

SECTOR = 512
EIO = 5

# The hard disk: 16 heads, 63 sectors a track, the one FAT partition from the second track on.
HD_HEADS, HD_SECTORS, HD_CYLINDERS = 16, 63, 8
HD_FIRST = HD_SECTORS  # LBA of the partition


class HardDisk(qb.Floppy):
    """A small partitioned IDE disk image; mtools reach the partition at its byte offset."""

    def __init__(self, path):
        self.path = path
        total = HD_HEADS * HD_SECTORS * HD_CYLINDERS
        count = total - HD_FIRST
        mbr = bytearray(SECTOR)
        last_cyl = HD_CYLINDERS - 1
        entry = bytes([0x80, 1, 1, 0, 0x04, HD_HEADS - 1,
                       HD_SECTORS | ((last_cyl >> 8) << 6), last_cyl & 0xFF])
        mbr[0x1BE:0x1CE] = entry + struct.pack("<II", HD_FIRST, count)
        mbr[510:512] = b"\x55\xaa"
        with open(path, "wb") as f:
            f.write(mbr)
            f.truncate(total * SECTOR)
        self.image = "%s@@%d" % (path, HD_FIRST * SECTOR)
        qb.mtools("mformat", "-i", self.image, "-T", str(count), "-h", str(HD_HEADS), "-s",
                  str(HD_SECTORS), "-H", str(HD_FIRST), "-v", "DISK", "::")


class Layout:
    """Where a FAT file system on an image keeps its FAT, root directory and files, in sectors
    of the whole image (what blkdebug's rules name)."""

    def __init__(self, disk):
        self.base = HD_FIRST if isinstance(disk, HardDisk) else 0
        with open(disk.path, "rb") as f:
            f.seek(self.base * SECTOR)
            boot = f.read(SECTOR)
            (bps, self.per_cluster, reserved, fats, root_entries, total16, _, fat_size, _, _, _,
             total32) = struct.unpack_from("<HBHBHHBHHHII", boot, 11)
            if bps != SECTOR:
                raise BenchError("sectors of %d bytes" % bps)
            self.fat = [self.base + reserved + i for i in range(fats * fat_size)]
            root = self.base + reserved + fats * fat_size
            self.root = list(range(root, root + root_entries * 32 // SECTOR))
            self.data = root + len(self.root)
            total = total16 or total32
            self.clusters = (total - (self.data - self.base)) // self.per_cluster
            f.seek((self.base + reserved) * SECTOR)
            self.fat_bytes = f.read(fat_size * SECTOR)
        self.disk = disk

    def entry(self, n):
        if self.clusters < 4085:
            v = struct.unpack_from("<H", self.fat_bytes, n * 3 // 2)[0]
            return v >> 4 if n & 1 else v & 0xFFF
        return struct.unpack_from("<H", self.fat_bytes, 2 * n)[0]

    def cluster_sectors(self, clusters):
        return [self.data + (c - 2) * self.per_cluster + k
                for c in clusters for k in range(self.per_cluster)]

    def file_sectors(self, dos_path):
        """The sectors of a file, in its order (mshowfat's cluster runs)."""
        env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC="/dev/null")
        out = subprocess.run(["mshowfat", "-i", self.disk.image, "::/" + dos_path], env=env,
                             capture_output=True, text=True, check=True).stdout
        clusters = []
        for run in out.split("<", 1)[1].split(">", 1)[0].split():
            first, _, last = run.partition("-")
            clusters += range(int(first), int(last or first) + 1)
        return self.cluster_sectors(clusters)

    def free_sectors(self, count):
        """The first count sectors of free clusters: where DOS puts a new file."""
        free = [c for c in range(2, self.clusters + 2) if self.entry(c) == 0]
        return self.cluster_sectors(free)[:count]


# ---------------------------------------------------------------------------------------------
# The block layer.

def error_rules(sectors, kind, times=0, after_reads=0, after_writes=0):
    """blkdebug's configuration: EIO for every `kind` ("read" or "write") request that touches
    one of sectors; with times, only for the first that many requests to each (a rule that
    fires once, times over); with after_reads (after_writes), only once that many read (write)
    requests of any sector have passed (a chain of states counted by blkdebug)."""
    lines = []
    armed = 1
    after, counted = (after_reads, "read_aio") if after_reads else (after_writes, "write_aio")
    if after:
        for k in range(1, after + 1):
            lines += ['[set-state]', 'event = "%s"' % counted, 'state = "%d"' % k,
                      'new_state = "%d"' % (k + 1), '']
        armed = after + 1
    for sector in sectors:
        for _ in range(times or 1):
            # The event only arms a rule; iotype keeps it to requests of its own kind.
            lines += ['[inject-error]', 'event = "%s_aio"' % kind, 'iotype = "%s"' % kind,
                      'errno = "%d"' % EIO, 'sector = "%d"' % sector,
                      'once = "%s"' % ("on" if times else "off")]
            if after:
                lines.append('state = "%d"' % armed)
            lines.append('')
    return "\n".join(lines) + "\n"


def logged_entries(path):
    """The write entries blklogwrites recorded, in order, as (first sector, data of its count
    sectors). Entries from log sector 1 on: {sector, count, flags, data length}, then count
    sectors of data; an all-zero entry ends the log, and flushes carry no sectors."""
    with open(path, "rb") as f:
        log = f.read()
    entries = []
    pos = SECTOR
    while pos + 32 <= len(log):
        sector, count, flags, _ = struct.unpack_from("<QQQQ", log, pos)
        if sector == count == flags == 0:
            break
        pos += SECTOR
        if count:
            entries.append((sector, log[pos:pos + count * SECTOR]))
        pos += count * SECTOR
    return entries


def logged_requests(path):
    """The write requests, in order, as (first sector, sector count)."""
    return [(sector, len(data) // SECTOR) for sector, data in logged_entries(path)]


def logged_writes(path):
    """The writes split into single sectors, in order: a cut can fall between two sectors of
    one transfer."""
    return [(sector + k, data[k * SECTOR:(k + 1) * SECTOR])
            for sector, data in logged_entries(path) for k in range(len(data) // SECTOR)]


def cut_states(image, writes):
    """(k, image bytes) for every distinct disk a cut after k of writes leaves, k = 0..len."""
    with open(image, "rb") as f:
        disk = bytearray(f.read())
    seen = set()
    states = []
    for k in range(len(writes) + 1):
        if k:
            sector, data = writes[k - 1]
            disk[sector * SECTOR:(sector + 1) * SECTOR] = data
        digest = hashlib.sha1(disk).digest()
        if digest not in seen:
            seen.add(digest)
            states.append((k, bytes(disk)))
    return states


class FaultBench(qb.FreeDosBench):
    """A FreeDOS bench whose data disk (floppy B: or IDE disk C:) sits under QEMU's fault
    injection (rules: blkdebug's configuration text) or write log (log=True)."""

    def __init__(self, name, ide=False):
        super().__init__(name)
        self.ide = ide
        if ide:
            os.remove(self.b.path)
            self.b = HardDisk(os.path.join(self.root, "c.img"))
        self.rules = None
        self.log = None
        self.drive = "C:" if ide else "B:"

    def layout(self):
        return Layout(self.b)

    def data_drive(self, write_protected):
        if self.rules is not None:
            path = os.path.join(self.root, "rules.conf")
            with open(path, "w") as f:
                f.write(self.rules)
            node = ("driver=raw,file.driver=blkdebug,file.config=%s,file.image.filename=%s"
                    % (path, self.b.path))
        elif self.log is not None:
            with open(self.log, "wb") as f:
                f.truncate(0)
            node = ("driver=raw,file.driver=blklogwrites,file.file.filename=%s,"
                    "file.log.filename=%s,file.log-sector-size=%d"
                    % (self.b.path, self.log, SECTOR))
        else:
            node = "driver=raw,file=%s" % self.b.path
        if not self.ide:
            return ["-drive", "if=floppy,index=1," + node]
        # Errors go to the guest as the disk's own, not to QEMU's pause. With the host busy
        # (10 QEMUs at once) the kernel's set-up of an IDE disk ("- InitDisk") hung in about
        # 6 of 100 boots on QEMU's clock, never with a virtual clock that counts instructions
        # (0 of 300; the boot takes 1.2 s instead of 0.7 s).
        return ["-drive", "if=none,id=data," + node,
                "-device", "ide-hd,drive=data,bus=ide.0,unit=0,rerror=report,werror=report",
                "-icount", "shift=auto"]

    def start_log(self):
        self.log = os.path.join(self.root, "writes.log")
        self.rules = None

    def read_count(self, session):
        """Reads the data disk has served so far (QEMU's statistics of the device)."""
        for dev in session.qmp.call("query-blockstats"):
            if dev.get("qdev", "").endswith("data") or dev.get("device") in ("data", "floppy1"):
                return dev["stats"]["rd_operations"]
        raise BenchError("no statistics of the data disk")


def run_parallel(jobs, workers=None):
    """Runs the callables side by side (one QEMU each) and returns their results in order; an
    exception in a job is its result."""
    workers = workers or int(os.environ.get("E2E_FAULT_QEMUS", "3"))
    qb.fonts()  # learnt once, before the threads share them
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = [pool.submit(job) for job in jobs]
        results = []
        for f in futures:
            try:
                results.append(f.result())
            except Exception as e:  # the case reports it as a bench failure
                results.append(e)
        return results


def timed(fn):
    t = time.time()
    result = fn()
    return result, time.time() - t
