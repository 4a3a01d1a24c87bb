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

  bench/copy_bench.py [--build DIR] [--pairs N] [--sizes 256M,1G] [--quick]

--quick uses small sizes and one round: it shows the script still works and
says nothing about speed.
"""

import argparse
import fcntl
import os
import platform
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
                 measure=None):
        self.name = name
        self.size = size  # bytes of the piece, for the table
        self.sides = sides
        self.prepare = prepare  # run before every timed run, outside the timing
        self.check = check  # after each zuplan run: the destination is right
        self.compare = compare  # (zuplan label, other label) pairs for the ratios
        self.rss = rss
        self.own_session = own_session  # each run in a session of its own
        self.measure = measure  # after each run: a figure of the side's, as the room taken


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


def mount_xfs(build_dir, size):
    """An XFS in a sparse image under the build folder, mounted through a
    loop device that goes with the mount; its folder, or None and why not."""
    if os.geteuid() != 0:
        return None, "not root"
    if shutil.which("mkfs.xfs") is None:
        return None, "no mkfs.xfs (Debian package xfsprogs)"
    image = os.path.join(build_dir, f"bench-xfs-{os.getpid()}.img")
    folder = image[:-4]
    with open(image, "wb") as f:
        f.truncate(size)
    made = subprocess.run(["mkfs.xfs", "-q", "-f", "-m", "reflink=1", image],
                          capture_output=True, text=True)
    os.makedirs(folder, exist_ok=True)
    mounted = made.returncode == 0 and subprocess.run(
        ["mount", "-t", "xfs", "-o", "loop", image, folder], capture_output=True).returncode == 0
    os.unlink(image)  # the loop device holds it while mounted
    if not mounted:
        os.rmdir(folder)
        return None, "no loop device to mount it"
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


def time_terminal_row(with_row, without_row, sparse, size, rounds, quick):
    """The copy on a terminal, where a key may come (32 KiB blocks), with the
    progress row and without it: rounds of both in turns after a warm-up."""
    # CUANTO is a 32-bit number: the whole file is CUANTO 0.
    piece = [sparse, "/dev/null", "0", "0" if size >= SPARSE_SIZE else str(size), "-P"]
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
    print("zuplan on a pseudo-terminal (standard input and output; 32 KiB blocks, a key may"
          " come), holes of a sparse file to /dev/null, with the progress row and with it"
          " compiled out: median of per-round wall-time ratios, lowest and highest ratio,"
          " median wall seconds.")
    print()
    print("| fs | piece | with/without | lowest | highest | wall with | wall without |")
    print("|---|---|---|---|---|---|---|")
    low, high = r["spread"]
    print(f"| {label} | {size_text(size)} | {r['ratio']:.3f} | {low:.3f} | {high:.3f} |"
          f" {r['wall']['with']:.3f} | {r['wall']['without']:.3f} |")


def print_tables(results, rounds, startup_rounds, quick):
    print(f"zuplan against GNU dd, pieces from offset {OFFSET}, source in the page cache;"
          f" {rounds} rounds per row after a warm-up round ({startup_rounds} for the startup)")
    print(f"{os.cpu_count()} cores, {platform.processor() or platform.machine()},"
          f" Linux {platform.release()}")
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
    if quick:
        print("\n(quick mode: small sizes, one round; the figures say nothing about speed)")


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
                        help="piece sizes, as 256M,1G (default: 256M,1G)")
    parser.add_argument("--quick", action="store_true", help="small sizes, one round")
    parser.add_argument("--rows", type=lambda t: {int(r) for r in t.split(",")},
                        help="only these rows, as 2,3 (default: all); 8 busy, 9 two"
                             " processors against one, 10 sparse, 11 XFS")
    parser.add_argument("--places", default="tmpfs,disk",
                        help="tmpfs, disk or both (default: tmpfs,disk)")
    parser.add_argument("--terminal-size", default="16G",
                        help="the piece copied on a terminal (default 16G)")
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
    chosen = args.places.split(",")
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
    allowed = sorted(os.sched_getaffinity(0))
    pair = set(allowed[:2]) if len(allowed) >= 2 else None
    if pair is None and (wanted(8) or wanted(9)):
        print("  (one processor only: no busy or pinned rows)", file=sys.stderr)
    sparse_size, sparse_data = (64 * MIB, 4 * MIB) if args.quick else (4 * GIB, 16 * MIB)
    xfs_folder = None
    terminal = None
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
        if wanted(11):
            xfs_folder, why = mount_xfs(build_dir, 2 * max(sizes) + 512 * MIB)
            if xfs_folder is None:
                print(f"  (no XFS row: {why})", file=sys.stderr)
            else:
                for n in sizes:
                    for row in xfs_rows(xfs_folder, zuplan, n):
                        print(f"  xfs   {size_text(n):>7} row {row.name} ...", file=sys.stderr,
                              flush=True)
                        xfs_results.append(("xfs", row, time_row(row, args.pairs, inputs,
                                                                 xfs_folder)))
        if wanted(6) and places:
            label, place = places[0]
            print(f"  {label:5} row 6 startup ...", file=sys.stderr, flush=True)
            row = startup_row(place, zuplan)
            results.append((label, row, time_row(row, args.startup_rounds, inputs, place)))
        if wanted(7) and places:
            label, place = places[0]
            print(f"  {label:5} row 7 on a terminal ...", file=sys.stderr, flush=True)
            terminal = (label, time_terminal_row(zuplan, without_row,
                                                 os.path.join(place, "sparse.bin"),
                                                 terminal_size, args.pairs, args.quick))
    finally:
        os.close(null)
        for _, place in places:
            shutil.rmtree(place, ignore_errors=True)
        if xfs_folder:
            subprocess.run(["umount", xfs_folder], check=False)
            os.rmdir(xfs_folder)

    print_tables(results, args.pairs, args.startup_rounds, args.quick and terminal is None)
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
    if terminal:
        print_terminal_table(terminal[0], terminal_size, terminal[1])
        if args.quick:
            print("\n(quick mode: small sizes, one round; the figures say nothing about speed)")


if __name__ == "__main__":
    main()
