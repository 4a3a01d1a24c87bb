#!/usr/bin/python3
"""Times zuplan's copy against GNU dd on the same pieces.

Builds the release binary, makes its own data (a random source kept in the
page cache, on tmpfs under /dev/shm and on the disk under the build folder,
and a 16 GiB sparse file), runs every row as rounds of zuplan and dd in
turns, prints one table and removes its data.

zuplan runs twice in every round: with standard input /dev/null, where no
key can ever come (large steps), and with a pseudo-terminal as standard
input, where one still may (32 KiB blocks with a key check before each);
standard output is the same on both. Each is set against dd bs=32K and dd
bs=1M in the same round. A last row copies under a pseudo-terminal, with
the progress row and with a build that has it compiled out.

Further tables: zuplan and dd pinned to the same two processors while two
busy loops, started in this script's own session (so in the same
scheduling group, as a build running beside them would be), hold them; the
copy on two idle processors against one; a 4 GiB sparse source holding
16 MiB of data copied whole into a new file, time and room taken against dd
conv=sparse; and, where this user may mount a loop device, a piece from a
page boundary on XFS, whose blocks the copy shares.

The rows with marks, each ratio printed beside the highest it may be: on
XFS and on btrfs, each on a loop device, a piece from a page boundary into
a new file with a key possible, against dd bs=32K, and a whole file with no
key to come, against cp --reflink=always, zuplan's destination checked
after every run for blocks shared with the source (filefrag -v); and a new
file on the disk the build folder lies on, from offset 0 with a key
possible, against dd bs=32K. A destination whose blocks are not shared is
said at once, marked in the table, and makes the script end in failure
after its tables. A row that cannot run here (not root, no loop device, a
build folder on tmpfs) is left out, and the table says why.

The machine's load average is printed from before the first row and after
the last.

  bench/copy_bench.py [--build DIR] [--pairs N] [--sizes 256M,1G] [--rows 12,13]
                      [--quick]

--quick uses small sizes and one round: it shows the script still works and
says nothing about speed.
"""

import argparse
import fcntl
import os
import platform
import re
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import threading
import time

KIB = 1024
MIB = 1024 * KIB
GIB = 1024 * MIB
OFFSET = 1000
POS_MAX = 2**31 - 1  # POS_ORIGEN is a signed 32-bit number
SPARSE_SIZE = 16 * GIB
STARTUP_SOURCE = 64 * KIB


class PseudoTerminal:
    """A pseudo-terminal of 80 x 25 whose other side a thread reads all the
    while, so that a child drawing on it never waits; nothing is ever
    written to it, so no key comes. Keeps what was drawn when asked to."""

    def __init__(self, keep=False):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.drawn = []
        self.keep = keep
        self.reader = threading.Thread(target=self.drain)
        self.reader.start()

    def drain(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the terminal's other side closed
                break
            if not chunk:
                break
            if self.keep:
                self.drawn.append(chunk)

    def close(self):
        """After the child has ended: what it drew."""
        os.close(self.slave)
        self.reader.join()
        os.close(self.master)
        return b"".join(self.drawn)


# A side's standard input: a pseudo-terminal of its own for every run.
OWN_TERMINAL = "tty"


def run_once(argv, stdin, scratch, measure_rss=True, stdout_path=None, cpus=None,
             own_session=True):
    """Runs argv with standard input `stdin`, a file descriptor or
    OWN_TERMINAL: wall, cpu, peak RSS (0 when not measured).

    The run goes through /usr/bin/time, a small process, for the peak
    resident size: a child forked from this script would count the
    script's own pages as its peak. Wall and cpu are taken here (wait4
    counts the reaped grandchild); time's own share is the same on every
    side. On a terminal of its own the run has it as its controlling
    terminal, in a session of its own, and draws there.
    """
    report = os.path.join(scratch, "rss")
    wrapper = ["/usr/bin/time", "-f", "%M", "-o", report] if measure_rss else []
    out = subprocess.DEVNULL
    if stdout_path:
        out = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    terminal = PseudoTerminal() if stdin == OWN_TERMINAL else None

    def prepare_child():
        if cpus:
            os.sched_setaffinity(0, cpus)
        if terminal:
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    start = time.perf_counter()
    child = subprocess.Popen(wrapper + argv, stdin=terminal.slave if terminal else stdin,
                             stdout=out, stderr=subprocess.PIPE,
                             start_new_session=own_session or terminal is not None,
                             preexec_fn=prepare_child if cpus or terminal else None)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if terminal:
        terminal.close()
    if stdout_path:
        os.close(out)
    code = os.waitstatus_to_exitcode(status)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if code != 0:
        sys.exit(f"{argv[0]} failed with {code}: {error.strip()}\n  {' '.join(argv)}")
    rss = 0
    if measure_rss:
        with open(report) as f:
            rss = int(f.read().split()[-1]) * KIB
    return wall, usage.ru_utime + usage.ru_stime, rss


def write_random_to(out, size):
    left = size
    while left > 0:
        chunk = min(left, 8 * MIB)
        out.write(os.urandom(chunk))
        left -= chunk


def write_random(path, size):
    with open(path, "wb") as out:
        write_random_to(out, size)


def read_through(path):
    """Reads a file once so that it sits in the page cache."""
    with open(path, "rb", buffering=0) as f:
        while f.read(8 * MIB):
            pass


def destination_absent(dst):
    """A round's preparation: no destination, and the disk synced."""
    def prepare():
        if os.path.exists(dst):
            os.unlink(dst)
        os.sync()
    return prepare


def destination_of_size(dst, size):
    """A round's preparation: a destination of `size` bytes in the page
    cache, the same size as the piece, so that every side overwrites it in
    place; the disk synced."""
    def prepare():
        if not os.path.exists(dst) or os.path.getsize(dst) != size:
            with open(dst, "ab") as f:
                f.truncate(size)
            read_through(dst)
        os.sync()
    return prepare


def sparse_end(chunk):
    """The last start from which the piece fits below POS_MAX, on the same
    alignment as 0: a start just short of a page boundary costs dd and
    zuplan alike about twice as much, whatever the offset."""
    return (POS_MAX - chunk) // (32 * KIB) * (32 * KIB)


def make_sparse(path, pieces):
    """A 16 GiB file of holes with random data at the given offsets."""
    with open(path, "wb") as f:
        f.truncate(SPARSE_SIZE)
        for offset, size in pieces:
            f.seek(offset)
            f.write(os.urandom(size))


class Side:
    def __init__(self, label, argv, stdin, zuplan, stdout_path=None, cpus=None):
        self.label = label
        self.argv = argv
        self.stdin = stdin  # "null" or OWN_TERMINAL
        self.zuplan = zuplan
        self.stdout_path = stdout_path  # a file for standard output, else /dev/null
        self.cpus = cpus  # the processors it may run on, else the script's


class Row:
    def __init__(self, name, size, sides, prepare, check, compare, rss=True, own_session=True,
                 measure=None, mark=None):
        self.name = name
        self.size = size  # bytes of the piece, for the table
        self.sides = sides
        self.prepare = prepare  # run before every timed run, outside the timing
        self.check = check  # after each zuplan run: the destination is right
        self.compare = compare  # (zuplan label, other label) pairs for the ratios
        self.rss = rss
        self.own_session = own_session  # each run in a session of its own
        self.measure = measure  # after each run: a figure of the side's, as the room taken
        self.mark = mark  # the highest ratio asked for, where one is


ZUPLAN_AGAINST_DD = [("null", "dd 32K"), ("null", "dd 1M"), ("tty", "dd 32K"), ("tty", "dd 1M")]


def copy_rows(place, zuplan, n, chunk):
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    sparse = os.path.join(place, "sparse.bin")

    def dd(block, extra, source=src, skip=OFFSET, count=n):
        return ["dd", f"if={source}", f"of={dst}", f"bs={block}", "iflag=skip_bytes,count_bytes",
                f"skip={skip}", f"count={count}", "status=none"] + extra

    def sides(zuplan_args, dd_extra, **dd_place):
        argv = [zuplan] + zuplan_args
        return [Side("null", argv, "null", True), Side("tty", argv, OWN_TERMINAL, True),
                Side("dd 32K", dd("32K", dd_extra, **dd_place), "null", False),
                Side("dd 1M", dd("1M", dd_extra, **dd_place), "null", False)]

    absent = destination_absent(dst)

    def existing(size):
        return destination_of_size(dst, size)

    def base():
        # The destination back at the piece's size before each append.
        with open(dst, "ab") as f:
            f.truncate(n)
        os.sync()

    def expect_size(size):
        def check():
            got = os.path.getsize(dst)
            if got != size:
                sys.exit(f"bench: {dst} holds {got} bytes, not {size}")
            with open(src, "rb") as s, open(dst, "rb") as d:
                s.seek(OFFSET + n - 4096)
                d.seek(size - 4096)
                if s.read(4096) != d.read(4096):
                    sys.exit(f"bench: {dst} does not end with the piece")
        return check

    def no_check():
        pass

    piece = [src, dst, str(OFFSET), str(n)]
    end = sparse_end(chunk)
    return [
        Row("1 uncoded, new destination", n, sides(piece, []), absent, expect_size(n),
            ZUPLAN_AGAINST_DD),
        Row("2 uncoded, overwrite (P)", n, sides(piece + ["-P"], ["conv=notrunc"]), existing(n),
            expect_size(n), ZUPLAN_AGAINST_DD),
        Row("3 XOR $5A, overwrite (P)", n, sides(piece + ["$5A", "-P"], ["conv=notrunc"]),
            existing(n), no_check, ZUPLAN_AGAINST_DD),
        Row("4 uncoded, append (A)", n, sides(piece + ["-A"], ["oflag=append", "conv=notrunc"]),
            base, expect_size(2 * n), ZUPLAN_AGAINST_DD),
        Row(f"5 sparse: {chunk // MIB} MiB at {end}", chunk,
            sides([sparse, dst, str(end), str(chunk), "-P"], ["conv=notrunc"], source=sparse,
                  skip=end, count=chunk),
            existing(chunk), no_check, ZUPLAN_AGAINST_DD),
    ]


def busy_and_pinned_rows(place, zuplan, n, pair):
    """Rows 1 to 3 again: zuplan (no key can come) and dd bs=1M pinned to the
    same two processors, first while busy loops hold them (rows 8), then
    zuplan on both idle processors against one of them (rows 9)."""
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    one = {min(pair)}

    def dd(extra):
        return ["dd", f"if={src}", f"of={dst}", "bs=1M", "iflag=skip_bytes,count_bytes",
                f"skip={OFFSET}", f"count={n}", "status=none"] + extra

    absent = destination_absent(dst)

    existing = destination_of_size(dst, n)

    piece = [zuplan, src, dst, str(OFFSET), str(n)]
    kinds = [("1 uncoded, new destination", piece, [], absent),
             ("2 uncoded, overwrite (P)", piece + ["-P"], ["conv=notrunc"], existing),
             ("3 XOR $5A, overwrite (P)", piece + ["$5A", "-P"], ["conv=notrunc"], existing)]
    busy = [Row(f"8.{name}", n,
                [Side("null", argv, "null", True, cpus=pair),
                 Side("dd 1M", dd(extra), "null", False, cpus=pair)],
                prepare, lambda: None, [("null", "dd 1M")], rss=False, own_session=False)
            for name, argv, extra, prepare in kinds]
    pinned = [Row(f"9.{name}", n,
                  [Side("two", argv, "null", True, cpus=pair),
                   Side("one", argv, "null", True, cpus=one)],
                  prepare, lambda: None, [("two", "one")], rss=False)
              for name, argv, extra, prepare in kinds[1:]]
    return busy, pinned


class BusyLoops:
    """A shell loop that never waits on each of the processors, started in
    this script's own session: the copies timed beside them share their
    scheduling group."""

    def __init__(self, cpus):
        self.cpus = cpus
        self.loops = []

    def __enter__(self):
        for cpu in self.cpus:
            self.loops.append(subprocess.Popen(
                ["/bin/sh", "-c", "while :; do :; done"], stdin=subprocess.DEVNULL,
                preexec_fn=lambda cpu=cpu: os.sched_setaffinity(0, {cpu})))
        time.sleep(0.2)
        return self

    def __exit__(self, *_):
        for loop in self.loops:
            loop.kill()
            loop.wait()


def allocated(path):
    return os.stat(path).st_blocks * 512 if os.path.exists(path) else 0


def sparse_whole_row(place, zuplan, size, data):
    """A sparse source of `size` bytes holding `data` bytes, in 1 MiB pieces
    spread over it, copied whole into a new file: zuplan with no key to
    come and with one possible, against dd bs=1M conv=sparse; the room each
    destination takes is kept as a figure."""
    src = os.path.join(place, "sparse-whole.bin")
    dst = os.path.join(place, "sparse-copy.bin")
    pieces = data // MIB
    with open(src, "wb") as f:
        f.truncate(size)
        for i in range(pieces):
            f.seek(i * (size // pieces))
            f.write(os.urandom(MIB))
    read_through(src)

    absent = destination_absent(dst)

    def check():
        if os.path.getsize(dst) != size:
            sys.exit(f"bench: {dst} holds {os.path.getsize(dst)} bytes, not {size}")

    # CUANTO is a 32-bit number: the whole file is CUANTO 0.
    argv = [zuplan, src, dst, "0", "0"]
    dd = ["dd", f"if={src}", f"of={dst}", "bs=1M", "conv=sparse", "status=none"]
    sides = [Side("null", argv, "null", True), Side("tty", argv, OWN_TERMINAL, True),
             Side("dd 1M sparse", dd, "null", False)]
    return Row(f"10 sparse: {size_text(data)} of data in {size_text(size)}, whole", size, sides,
               absent, check, [("null", "dd 1M sparse"), ("tty", "dd 1M sparse")],
               measure=lambda: allocated(dst))


# How each file system that clones blocks is made: the program, its
# options, and the Debian package that has it.
MAKE_FILE_SYSTEM = {
    "xfs": (["mkfs.xfs", "-q", "-f", "-m", "reflink=1"], "xfsprogs"),
    "btrfs": (["mkfs.btrfs", "-q", "-f"], "btrfs-progs"),
}
FILE_SYSTEM_NAME = {"xfs": "XFS", "btrfs": "btrfs"}


def mount_image(build_dir, size, kind):
    """A file system of `kind` in a sparse image under the build folder,
    mounted through a loop device that goes with the mount; its folder, or
    None and why not."""
    if os.geteuid() != 0:
        return None, "not root"
    mkfs, package = MAKE_FILE_SYSTEM[kind]
    if shutil.which(mkfs[0]) is None:
        return None, f"no {mkfs[0]} (Debian package {package})"
    image = os.path.join(build_dir, f"bench-{kind}-{os.getpid()}.img")
    folder = image[:-4]
    with open(image, "wb") as f:
        f.truncate(size)
    made = subprocess.run(mkfs + [image], capture_output=True, text=True)
    if made.returncode != 0:
        os.unlink(image)
        return None, f"{mkfs[0]} failed ({made.stderr.strip() or made.returncode})"
    os.makedirs(folder, exist_ok=True)
    mounted = subprocess.run(["mount", "-t", kind, "-o", "loop", image, folder],
                             capture_output=True, text=True)
    os.unlink(image)  # the loop device holds it while mounted
    if mounted.returncode != 0:
        os.rmdir(folder)
        said = (mounted.stderr.strip().splitlines() or ["no word why"])[0]
        return None, f"its image could not be mounted through a loop device ({said})"
    return folder, None


def xfs_rows(place, zuplan, n):
    """A piece from a page boundary into a new file on XFS, where the system
    shares the blocks, and one from inside a page, where it cannot."""
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    with open(src, "wb") as f:
        write_random_to(f, n + 64 * KIB)
    os.sync()

    absent = destination_absent(dst)

    rows = []
    for start in (4096, OFFSET):
        dd = ["dd", f"if={src}", f"of={dst}", "bs=1M", "iflag=skip_bytes,count_bytes",
              f"skip={start}", f"count={n}", "status=none"]
        argv = [zuplan, src, dst, str(start), str(n)]
        rows.append(Row(f"11 XFS: new destination from {start}", n,
                        [Side("null", argv, "null", True), Side("dd 1M", dd, "null", False)],
                        absent, lambda: None, [("null", "dd 1M")], rss=False))
    return rows


PAGE = 4096
SPARE = 64 * KIB  # source bytes past the piece's end


def dd_piece(src, dst, block, start, n):
    return ["dd", f"if={src}", f"of={dst}", f"bs={block}", "iflag=skip_bytes,count_bytes",
            f"skip={start}", f"count={n}", "status=none"]


def expect_piece(src, dst, start, n):
    """The destination has the piece's size and ends with its last bytes."""
    got = os.path.getsize(dst)
    if got != n:
        sys.exit(f"bench: {dst} holds {got} bytes, not {n}")
    tail = min(n, 4096)
    with open(src, "rb") as s, open(dst, "rb") as d:
        s.seek(start + n - tail)
        d.seek(n - tail)
        if s.read(tail) != d.read(tail):
            sys.exit(f"bench: {dst} does not end with the piece")


def shared_extents(path):
    """How many of the file's extents filefrag -v flags shared, and of how
    many."""
    listing = subprocess.run(["filefrag", "-v", path], capture_output=True, text=True,
                             check=True).stdout
    flags = [line.rsplit(":", 1)[1].strip().split(",") for line in listing.splitlines()
             if line.split(":", 1)[0].strip().isdigit()]
    return sum("shared" in f for f in flags), len(flags)


class SharedBlocks:
    """The check after each zuplan run on a file system that clones blocks:
    the destination holds the piece, and every extent of it is shared with
    the source (cloned, not written). A run where they are not is said at
    once and counted for the table; the row goes on to its figures."""

    def __init__(self, name, src, dst, start, n):
        self.name, self.src, self.dst, self.start, self.n = name, src, dst, start, n
        self.runs = 0
        self.unshared = 0
        self.example = ""

    def __call__(self):
        expect_piece(self.src, self.dst, self.start, self.n)
        self.runs += 1
        if shutil.which("filefrag") is None:
            return
        shared, extents = shared_extents(self.dst)
        if extents == 0 or shared < extents:
            self.unshared += 1
            self.example = f"{shared} of {extents} extents"
            print(f"bench: row {self.name}: the destination's blocks are NOT shared with the"
                  f" source ({self.example})", file=sys.stderr, flush=True)

    def text(self):
        if shutil.which("filefrag") is None:
            return "unchecked (no filefrag: Debian package e2fsprogs)"
        if self.unshared:
            return f"NOT SHARED in {self.unshared} of {self.runs} runs ({self.example})"
        return f"shared in all {self.runs} runs"


def fresh_source(src, size):
    """A random source of `size` bytes, written again only when the one
    there has another size; synced, so that no run writes it out."""
    if not os.path.exists(src) or os.path.getsize(src) != size:
        write_random(src, size)
    os.sync()


def clone_piece_row(kind, place, zuplan, n):
    """A piece from a page boundary into a new file on a file system that
    clones blocks, with a key possible (runs of whole blocks, a key looked
    at between them), against dd bs=32K; zuplan's destination must share the source's
    blocks."""
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    fresh_source(src, n + SPARE)
    name = f"12 {FILE_SYSTEM_NAME[kind]}: new destination from {PAGE}, a key possible"
    argv = [zuplan, src, dst, str(PAGE), str(n)]
    sides = [Side("tty", argv, OWN_TERMINAL, True),
             Side("dd 32K", dd_piece(src, dst, "32K", PAGE, n), "null", False)]
    return Row(name, n, sides, destination_absent(dst), SharedBlocks(name, src, dst, PAGE, n),
               [("tty", "dd 32K")], rss=False, mark=1.10)


def clone_whole_row(kind, place, zuplan, size):
    """A whole file (CUANTO 0 from 0) into a new one on a file system that
    clones blocks, no key to come, against cp --reflink=always; zuplan's
    destination must share the source's blocks."""
    src = os.path.join(place, "whole.bin")
    dst = os.path.join(place, "whole-copy.bin")
    fresh_source(src, size)
    name = f"13 {FILE_SYSTEM_NAME[kind]}: a whole file into a new one"
    # CUANTO is a 32-bit number: the whole file is CUANTO 0.
    argv = [zuplan, src, dst, "0", "0"]
    sides = [Side("null", argv, "null", True),
             Side("cp reflink", ["cp", "--reflink=always", src, dst], "null", False)]
    return Row(name, size, sides, destination_absent(dst), SharedBlocks(name, src, dst, 0, size),
               [("null", "cp reflink")], rss=False, mark=1.10)


def file_system_of(folder):
    """The type of the file system a folder lies on (the mount whose point
    is the longest prefix of its real path)."""
    path = os.path.realpath(folder)
    best, kind = "", "?"
    with open("/proc/self/mounts") as mounts:
        for line in mounts:
            fields = line.split()
            # /proc/self/mounts writes a space in a mount point as \040.
            point = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), fields[1])
            inside = path == point or path.startswith(point.rstrip("/") + "/")
            if inside and len(point) >= len(best):
                best, kind = point, fields[2]
    return kind


def disk_new_file_row(place, zuplan, n):
    """A new file on the disk the build folder lies on, from offset 0, with
    a key possible (32 KiB blocks), against dd bs=32K; the source in the
    page cache."""
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    write_random(src, n + SPARE)
    read_through(src)
    argv = [zuplan, src, dst, "0", str(n)]
    sides = [Side("tty", argv, OWN_TERMINAL, True),
             Side("dd 32K", dd_piece(src, dst, "32K", 0, n), "null", False)]

    def check():
        expect_piece(src, dst, 0, n)

    return Row("14 new destination from 0, a key possible", n, sides, destination_absent(dst),
               check, [("tty", "dd 32K")], rss=False, mark=0.85)


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.unlink(path)


def time_clone_rows(kind, folder, zuplan, sizes, wanted, rounds, inputs):
    """Rows 11 (XFS only), 12 and 13 on a mounted file system that clones
    blocks: the entries of the plain table and those with marks. Each
    row's files go before the next's are made, so that the image holds
    one source and one destination at a time."""
    plain, marked = [], []

    def timed(row, into):
        print(f"  {kind:5} {size_text(row.size):>7} row {row.name} ...", file=sys.stderr,
              flush=True)
        into.append((kind, row, time_row(row, rounds, inputs, folder)))

    for n in sizes:
        if kind == "xfs" and wanted(11):
            for row in xfs_rows(folder, zuplan, n):
                timed(row, plain)
        if wanted(12):
            timed(clone_piece_row(kind, folder, zuplan, n), marked)
        remove(os.path.join(folder, "source.bin"), os.path.join(folder, "destination.bin"))
    if wanted(13):
        timed(clone_whole_row(kind, folder, zuplan, max(sizes)), marked)
        remove(os.path.join(folder, "whole.bin"), os.path.join(folder, "whole-copy.bin"))
    return plain, marked


def startup_row(place, zuplan):
    """A 1-byte piece: what starting the program costs, against dd and cat."""
    src = os.path.join(place, "startup-source.bin")
    one = os.path.join(place, "one-byte.bin")
    dst = os.path.join(place, "startup-destination.bin")
    write_random(src, STARTUP_SOURCE)
    with open(one, "wb") as f:
        f.write(os.urandom(1))
    with open(dst, "wb") as f:
        f.write(b"x")
    argv = [zuplan, src, dst, str(OFFSET), "1", "-P"]
    dd = ["dd", f"if={src}", f"of={dst}", "bs=32K", "iflag=skip_bytes,count_bytes",
          f"skip={OFFSET}", "count=1", "conv=notrunc", "status=none"]
    # cat writes the byte to its standard output, the destination here.
    sides = [Side("null", argv, "null", True), Side("tty", argv, OWN_TERMINAL, True),
             Side("dd 32K", dd, "null", False),
             Side("cat", ["cat", one], "null", False, stdout_path=dst)]
    compare = [("null", "dd 32K"), ("null", "cat"), ("tty", "dd 32K"), ("tty", "cat")]
    return Row("6 startup: 1-byte piece", 1, sides, lambda: None, lambda: None, compare,
               rss=False)


def run_on_terminal(argv):
    """Runs argv on a pseudo-terminal of its own, 80 x 25, as standard input
    and output and as its controlling terminal: wall seconds, and what it
    drew."""
    terminal = PseudoTerminal(keep=True)
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=terminal.slave, stdout=terminal.slave,
                             stderr=subprocess.PIPE, start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    _, status, _ = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    drawn = terminal.close()
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{argv[0]} failed with {code} on a terminal: {error.strip()}")
    return wall, drawn


def time_terminal_row(with_row, without_row, holes, size, rounds, quick):
    """The copy on a terminal, where a key may come (paced runs), with the
    progress row and without it: rounds of both in turns after a warm-up."""
    # A file of holes alone, `size` bytes: the whole file is CUANTO 0.
    piece = [holes, "/dev/null", "0", "0", "-P"]
    sides = [("with", [with_row] + piece), ("without", [without_row] + piece)]
    walls = {"with": [], "without": []}
    ratios = []
    for i in range(rounds + 1):
        got = {}
        for label, argv in (sides if i % 2 == 0 else sides[::-1]):
            wall, drawn = run_on_terminal(argv)
            shown = b" left" in drawn
            if not quick and shown != (label == "with"):
                sys.exit(f"bench: the progress row was {'' if shown else 'not '}drawn {label} it")
            got[label] = wall
        if i == 0:
            continue
        for label, wall in got.items():
            walls[label].append(wall)
        ratios.append(got["with"] / got["without"])
    return {"ratio": statistics.median(ratios),
            "wall": {label: statistics.median(w) for label, w in walls.items()},
            "spread": (min(ratios), max(ratios))}


def time_row(row, rounds, inputs, scratch):
    """Rounds after one warm-up round; the order of the sides turns every
    round and runs backwards every other, so that no side keeps a place."""
    n = len(row.sides)
    walls = {s.label: [] for s in row.sides}
    cpus = {s.label: [] for s in row.sides}
    ratios = {pair: [] for pair in row.compare}
    rss = 0
    figures = {}
    for i in range(rounds + 1):
        order = [row.sides[(i + k) % n] for k in range(n)]
        if i % 2:
            order.reverse()
        got = {}
        for side in order:
            row.prepare()
            wall, cpu, peak = run_once(side.argv, inputs[side.stdin], scratch, row.rss,
                                       side.stdout_path, side.cpus, row.own_session)
            got[side.label] = (wall, cpu)
            if row.measure:
                figures[side.label] = max(figures.get(side.label, 0), row.measure())
            if side.zuplan:
                row.check()
                rss = max(rss, peak)
        if i == 0:
            continue  # warm-up
        for label, (wall, cpu) in got.items():
            walls[label].append(wall)
            cpus[label].append(cpu)
        for a, b in row.compare:
            ratios[(a, b)].append(got[a][0] / got[b][0])
    return {
        "ratio": {pair: statistics.median(r) for pair, r in ratios.items()},
        "wall": {label: statistics.median(w) for label, w in walls.items()},
        "cpu": {label: statistics.median(c) for label, c in cpus.items()},
        "rss": rss,
        "figures": figures,
        "spread": {pair: (min(r), max(r)) for pair, r in ratios.items()},
    }


def parse_size(text):
    units = {"K": KIB, "M": MIB, "G": GIB}
    if text[-1].upper() in units:
        return int(text[:-1]) * units[text[-1].upper()]
    return int(text)


def size_text(n):
    if n >= GIB and n % GIB == 0:
        return f"{n // GIB} GiB"
    if n >= MIB and n % MIB == 0:
        return f"{n // MIB} MiB"
    return f"{n} B"


def print_terminal_table(label, size, r):
    print()
    print("zuplan on a pseudo-terminal (standard input and output; a key may come), a file"
          " of holes to /dev/null in the system's paced runs, with the progress row and with it"
          " compiled out: median of per-round wall-time ratios, lowest and highest ratio,"
          " median wall seconds.")
    print()
    print("| fs | piece | with/without | lowest | highest | wall with | wall without |")
    print("|---|---|---|---|---|---|---|")
    low, high = r["spread"]
    print(f"| {label} | {size_text(size)} | {r['ratio']:.3f} | {low:.3f} | {high:.3f} |"
          f" {r['wall']['with']:.3f} | {r['wall']['without']:.3f} |")


def load_text(load):
    return " ".join(f"{x:.2f}" for x in load)


def print_tables(results, rounds, startup_rounds, load):
    print(f"zuplan against GNU dd, pieces from offset {OFFSET}, source in the page cache;"
          f" {rounds} rounds per row after a warm-up round ({startup_rounds} for the startup)")
    print(f"{os.cpu_count()} cores, {platform.processor() or platform.machine()},"
          f" Linux {platform.release()}")
    print(f"load average (1, 5 and 15 minutes) before the first row {load_text(load[0])},"
          f" after the last {load_text(load[1])}")
    if not results:
        return
    print()
    print("zuplan with standard input /dev/null (no key can come) and a pseudo-terminal"
          " (a key may come), each against dd bs=32K and dd bs=1M (cat for the startup):"
          " medians of per-round wall-time ratios; median wall seconds; zuplan's highest"
          " peak resident size.")
    print()
    print("| fs | piece | row | null/dd 32K | null/dd 1M | tty/dd 32K | tty/dd 1M |"
          " wall null | wall tty | wall dd 32K | wall dd 1M | peak RSS |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for label, row, r in results:
        ratio, wall = r["ratio"], r["wall"]
        other = "dd 1M" if "dd 1M" in wall else "cat"
        cells = [ratio.get(("null", "dd 32K")), ratio.get(("null", other)),
                 ratio.get(("tty", "dd 32K")), ratio.get(("tty", other))]
        ms = row.size == 1  # the startup row, in milliseconds
        walls = [wall["null"], wall["tty"], wall["dd 32K"], wall[other]]
        wall_cells = [f"{w * 1000:.3f} ms" if ms else f"{w:.3f}" for w in walls]
        if other == "cat":
            wall_cells[3] += " (cat)"
        rss = f"{r['rss'] / MIB:.2f} MiB" if r["rss"] else "-"
        print(f"| {label} | {size_text(row.size)} | {row.name} | "
              + " | ".join(f"{c:.3f}" for c in cells) + " | "
              + " | ".join(wall_cells) + f" | {rss} |")


def print_pair_table(title, entries):
    """One row per entry: each ratio with its lowest and highest round, the
    median wall seconds of each side, and the room a side's destination
    took where that was kept."""
    if not entries:
        return
    print()
    print(title)
    print()
    print("| fs | piece | row | ratio | median | lowest | highest | walls | room taken |")
    print("|---|---|---|---|---|---|---|---|---|")
    for label, row, r in entries:
        walls = ", ".join(f"{side} {wall:.3f}" for side, wall in r["wall"].items())
        room = ", ".join(f"{side} {size_text_rounded(b)}" for side, b in r["figures"].items())
        for (a, b), ratio in r["ratio"].items():
            low, high = r["spread"][(a, b)]
            print(f"| {label} | {size_text(row.size)} | {row.name} | {a}/{b} | {ratio:.3f} |"
                  f" {low:.3f} | {high:.3f} | {walls} | {room or '-'} |")


def print_mark_table(title, entries, skipped):
    """The rows not run, and why; then one row per entry, its median ratio
    beside the mark it must stay under, and whether zuplan's destination
    shared the source's blocks where that was checked."""
    for text in skipped:
        print(f"\n(not run: {text})")
    if not entries:
        return
    print()
    print(title)
    print()
    print("| fs | piece | row | ratio | median | mark | within | lowest | highest | walls |"
          " blocks shared |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for label, row, r in entries:
        walls = ", ".join(f"{side} {wall:.3f}" for side, wall in r["wall"].items())
        shared = row.check.text() if isinstance(row.check, SharedBlocks) else "-"
        for (a, b), ratio in r["ratio"].items():
            low, high = r["spread"][(a, b)]
            within = "yes" if ratio <= row.mark else "NO"
            print(f"| {label} | {size_text(row.size)} | {row.name} | {a}/{b} | {ratio:.3f} |"
                  f" <= {row.mark:.2f} | {within} | {low:.3f} | {high:.3f} | {walls} |"
                  f" {shared} |")


def size_text_rounded(n):
    return f"{n / MIB:.1f} MiB"


def build(root, build_dir, target_dir=None, options=()):
    subprocess.run(["cmake", "-S", root, "-B", target_dir or build_dir,
                    "-DCMAKE_BUILD_TYPE=Release"] + list(options),
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", target_dir or build_dir, "--target", "zuplan", "-j",
                    str(os.cpu_count() or 2)], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(target_dir or build_dir, "zuplan")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--pairs", type=int, default=9,
                        help="timed rounds per row (default 9)")
    parser.add_argument("--startup-rounds", type=int, default=150,
                        help="timed rounds of the startup row (default 150)")
    parser.add_argument("--sizes", default="256M,1G",
                        help="piece sizes, as 256M,1G (default: 256M,1G); rows 13 and 14"
                             " copy the largest")
    parser.add_argument("--quick", action="store_true", help="small sizes, one round")
    parser.add_argument("--rows", type=lambda t: {int(r) for r in t.split(",")},
                        help="only these rows, as 2,3 (default: all); 8 busy, 9 two"
                             " processors against one, 10 sparse, 11 XFS, 12 a piece"
                             " cloned on XFS and btrfs with a key possible, 13 a whole file"
                             " cloned, 14 a new file on the build folder's disk")
    parser.add_argument("--places", default="tmpfs,disk",
                        help="tmpfs, disk or both (default: tmpfs,disk)")
    # The system's runs to /dev/null take 16 GiB of holes in 0.4 s, before
    # the progress row would show: the piece must take longer than that.
    parser.add_argument("--terminal-size", default="64G",
                        help="the file of holes copied on a terminal (default 64G)")
    args = parser.parse_args()
    sizes = [parse_size(s) for s in args.sizes.split(",")]
    if args.quick:
        args.pairs = 1
        args.startup_rounds = 3
        sizes = [4 * MIB]
    chunk = 1 * MIB if args.quick else 64 * MIB
    terminal_size = chunk if args.quick else parse_size(args.terminal_size)

    def wanted(number):
        return not args.rows or number in args.rows

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build_dir = os.path.abspath(os.path.join(root, args.build))
    zuplan = build(root, build_dir)
    without_row = None
    if wanted(7):
        # Only for the terminal row: the same program with the row compiled out.
        without_row = build(root, build_dir, build_dir + "-without-progress-row",
                            ["-DZUPLAN_PROGRESS_ROW=OFF", "-DZUPLAN_TESTS=OFF"])
    for tool, package in (("dd", "coreutils"), ("/usr/bin/time", "time")):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is missing (Debian package {package})")

    places = []
    chosen = args.places.split(",") if any(wanted(r) for r in range(1, 11)) else []
    if "tmpfs" in chosen and os.path.isdir("/dev/shm"):
        places.append(("tmpfs", f"/dev/shm/zuplan-bench-{os.getpid()}"))
    if "disk" in chosen:
        places.append(("disk", os.path.join(build_dir, f"bench-data-{os.getpid()}")))

    # No key ever arrives on either: /dev/null ends at once, nothing is
    # typed on the terminal, which every run gets afresh.
    null = os.open(os.devnull, os.O_RDONLY)
    inputs = {"null": null, OWN_TERMINAL: OWN_TERMINAL}
    results = []
    busy_results, pinned_results, sparse_results, xfs_results = [], [], [], []
    mark_results, skipped, mounted = [], [], []
    new_file_place = None
    allowed = sorted(os.sched_getaffinity(0))
    pair = set(allowed[:2]) if len(allowed) >= 2 else None
    if pair is None and (wanted(8) or wanted(9)):
        print("  (one processor only: no busy or pinned rows)", file=sys.stderr)
    sparse_size, sparse_data = (64 * MIB, 4 * MIB) if args.quick else (4 * GIB, 16 * MIB)
    terminal = None
    load_before = os.getloadavg()
    try:
        first_src = None
        for label, place in places:
            os.makedirs(place)
            src = os.path.join(place, "source.bin")
            if first_src is None:
                write_random(src, OFFSET + max(sizes) + 64 * KIB)
                first_src = src
            else:
                shutil.copyfile(first_src, src)
            read_through(src)
            make_sparse(os.path.join(place, "sparse.bin"), [(0, chunk), (sparse_end(chunk), chunk)])
            for n in sizes:
                for number, row in enumerate(copy_rows(place, zuplan, n, chunk), 1):
                    if not wanted(number) or (number == 5 and n != sizes[0]):
                        continue
                    print(f"  {label:5} {size_text(row.size):>7} row {row.name} ...",
                          file=sys.stderr, flush=True)
                    results.append((label, row, time_row(row, args.pairs, inputs, place)))
                if pair is None:
                    continue
                busy, pinned = busy_and_pinned_rows(place, zuplan, n, pair)
                def time_rows(rows, results, kind):
                    for row in rows:
                        print(f"  {label:5} {size_text(n):>7} row {row.name}, {kind} ...",
                              file=sys.stderr, flush=True)
                        results.append((label, row, time_row(row, args.pairs, inputs, place)))
                if wanted(8):
                    with BusyLoops(sorted(pair)):
                        time_rows(busy, busy_results, "busy")
                if wanted(9):
                    time_rows(pinned, pinned_results, "two/one")
            if wanted(10):
                row = sparse_whole_row(place, zuplan, sparse_size, sparse_data)
                print(f"  {label:5} row {row.name} ...", file=sys.stderr, flush=True)
                sparse_results.append((label, row, time_row(row, args.pairs, inputs, place)))
                os.unlink(os.path.join(place, "sparse-whole.bin"))
        for kind in MAKE_FILE_SYSTEM:
            numbers = [r for r in (11, 12, 13) if wanted(r) and (r != 11 or kind == "xfs")]
            if not numbers:
                continue
            folder, why = mount_image(build_dir, 2 * max(sizes) + GIB, kind)
            if folder is None:
                rows = ", ".join(map(str, numbers))
                skipped.append(f"row{'s' if len(numbers) > 1 else ''} {rows} on {kind}: {why}")
                print(f"  ({skipped[-1]})", file=sys.stderr)
                continue
            mounted.append(folder)
            plain, marked = time_clone_rows(kind, folder, zuplan, sizes, wanted, args.pairs,
                                            inputs)
            xfs_results += plain
            mark_results += marked
        if wanted(14):
            kind = file_system_of(build_dir)
            if kind in ("tmpfs", "ramfs"):
                skipped.append(f"row 14: the build folder lies on {kind}, not on a disk")
                print(f"  ({skipped[-1]})", file=sys.stderr)
            else:
                new_file_place = os.path.join(build_dir, f"bench-new-file-{os.getpid()}")
                os.makedirs(new_file_place)
                row = disk_new_file_row(new_file_place, zuplan, max(sizes))
                print(f"  disk  {size_text(row.size):>7} row {row.name} ...", file=sys.stderr,
                      flush=True)
                mark_results.append((f"disk ({kind})", row,
                                     time_row(row, args.pairs, inputs, new_file_place)))
        if wanted(6) and places:
            label, place = places[0]
            print(f"  {label:5} row 6 startup ...", file=sys.stderr, flush=True)
            row = startup_row(place, zuplan)
            results.append((label, row, time_row(row, args.startup_rounds, inputs, place)))
        if wanted(7) and places:
            label, place = places[0]
            print(f"  {label:5} row 7 on a terminal ...", file=sys.stderr, flush=True)
            holes = os.path.join(place, "terminal-holes.bin")
            with open(holes, "wb") as f:
                f.truncate(terminal_size)
            try:
                terminal = (label, time_terminal_row(zuplan, without_row, holes, terminal_size,
                                                     args.pairs, args.quick))
            finally:
                os.unlink(holes)
    finally:
        os.close(null)
        for _, place in places:
            shutil.rmtree(place, ignore_errors=True)
        if new_file_place:
            shutil.rmtree(new_file_place, ignore_errors=True)
        for folder in mounted:
            subprocess.run(["umount", folder], check=False)
            os.rmdir(folder)
    load_after = os.getloadavg()

    print_tables(results, args.pairs, args.startup_rounds, (load_before, load_after))
    cpus = ",".join(str(c) for c in sorted(pair)) if pair else ""
    print_pair_table(f"Busy: zuplan (no key can come) and dd bs=1M pinned to processors {cpus},"
                     " two busy loops on them in the same session: medians of per-round"
                     " wall-time ratios, lowest and highest round, median wall seconds.",
                     busy_results)
    print_pair_table(f"zuplan (no key can come) on the two idle processors {cpus} against one"
                     " of them.", pinned_results)
    print_pair_table("Sparse: the whole source into a new file, zuplan with no key to come"
                     " and with one possible, against dd bs=1M conv=sparse; the room each"
                     " destination took (the most of any round).", sparse_results)
    print_pair_table("XFS on a loop device: a piece into a new file, from a page boundary"
                     " (the blocks shared) and from inside a page.", xfs_results)
    print_mark_table("Marks: on XFS and btrfs on loop devices, a piece from a page boundary"
                     " into a new file with a key possible against dd bs=32K, and a whole file"
                     " against cp --reflink=always, zuplan's destination checked for blocks"
                     " shared with the source after every run; a new file on the build"
                     " folder's disk from offset 0, with a key possible, against dd bs=32K."
                     " Medians of per-round wall-time ratios beside their marks, lowest and"
                     " highest round, median wall seconds.", mark_results, skipped)
    if terminal:
        print_terminal_table(terminal[0], terminal_size, terminal[1])
    if args.quick:
        print("\n(quick mode: small sizes, one round; the figures say nothing about speed)")
    unshared = [f"{label} {size_text(row.size)} row {row.name}" for label, row, _ in mark_results
                if isinstance(row.check, SharedBlocks) and row.check.unshared]
    if unshared:
        sys.exit("bench: blocks not shared with the source in " + "; ".join(unshared))


if __name__ == "__main__":
    main()
