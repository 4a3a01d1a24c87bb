#!/usr/bin/python3
"""Times zuplan's copy against GNU dd on the same pieces.

Builds the release binary, makes its own data (a random source kept in the
page cache, on tmpfs under /dev/shm and on the disk under the build folder,
and a 16 GiB sparse file), runs every row as rounds of zuplan and dd in
turns, prints one table and removes its data.

zuplan runs twice in every round: with standard input /dev/null, where no
key can ever come (large steps), and with a pipe held open, where one still
may (32 KiB blocks with a key check before each). Each is set against dd
bs=32K and dd bs=1M in the same round. A last row copies under a
pseudo-terminal, with the progress row and with a build that has it
compiled out.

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


def run_once(argv, stdin, scratch, measure_rss=True, stdout_path=None):
    """Runs argv with no terminal: wall, cpu, peak RSS (0 when not measured).

    The run goes through /usr/bin/time, a small process, for the peak
    resident size: a child forked from this script would count the
    script's own pages as its peak. Wall and cpu are taken here (wait4
    counts the reaped grandchild); time's own share is the same on every
    side.
    """
    report = os.path.join(scratch, "rss")
    wrapper = ["/usr/bin/time", "-f", "%M", "-o", report] if measure_rss else []
    out = subprocess.DEVNULL
    if stdout_path:
        out = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    start = time.perf_counter()
    child = subprocess.Popen(wrapper + argv, stdin=stdin, stdout=out,
                             stderr=subprocess.PIPE, start_new_session=True)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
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


def write_random(path, size):
    with open(path, "wb") as out:
        left = size
        while left > 0:
            chunk = min(left, 8 * MIB)
            out.write(os.urandom(chunk))
            left -= chunk


def read_through(path):
    """Reads a file once so that it sits in the page cache."""
    with open(path, "rb", buffering=0) as f:
        while f.read(8 * MIB):
            pass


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
    def __init__(self, label, argv, stdin, zuplan, stdout_path=None):
        self.label = label
        self.argv = argv
        self.stdin = stdin  # "null" or "pipe"
        self.zuplan = zuplan
        self.stdout_path = stdout_path  # a file for standard output, else /dev/null


class Row:
    def __init__(self, name, size, sides, prepare, check, compare, rss=True):
        self.name = name
        self.size = size  # bytes of the piece, for the table
        self.sides = sides
        self.prepare = prepare  # run before every timed run, outside the timing
        self.check = check  # after each zuplan run: the destination is right
        self.compare = compare  # (zuplan label, other label) pairs for the ratios
        self.rss = rss


ZUPLAN_AGAINST_DD = [("null", "dd 32K"), ("null", "dd 1M"), ("pipe", "dd 32K"), ("pipe", "dd 1M")]


def copy_rows(place, zuplan, n, chunk):
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    sparse = os.path.join(place, "sparse.bin")

    def dd(block, extra, source=src, skip=OFFSET, count=n):
        return ["dd", f"if={source}", f"of={dst}", f"bs={block}", "iflag=skip_bytes,count_bytes",
                f"skip={skip}", f"count={count}", "status=none"] + extra

    def sides(zuplan_args, dd_extra, **dd_place):
        argv = [zuplan] + zuplan_args
        return [Side("null", argv, "null", True), Side("pipe", argv, "pipe", True),
                Side("dd 32K", dd("32K", dd_extra, **dd_place), "null", False),
                Side("dd 1M", dd("1M", dd_extra, **dd_place), "null", False)]

    def absent():
        if os.path.exists(dst):
            os.unlink(dst)
        os.sync()

    def existing(size):
        def prepare():
            # The same size as the piece: every side overwrites it in place.
            if not os.path.exists(dst) or os.path.getsize(dst) != size:
                with open(dst, "ab") as f:
                    f.truncate(size)
                read_through(dst)
            os.sync()
        return prepare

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
    sides = [Side("null", argv, "null", True), Side("pipe", argv, "pipe", True),
             Side("dd 32K", dd, "null", False),
             Side("cat", ["cat", one], "null", False, stdout_path=dst)]
    compare = [("null", "dd 32K"), ("null", "cat"), ("pipe", "dd 32K"), ("pipe", "cat")]
    return Row("6 startup: 1-byte piece", 1, sides, lambda: None, lambda: None, compare,
               rss=False)


def run_on_terminal(argv):
    """Runs argv on a pseudo-terminal of its own, 80 x 25, as standard input
    and output and as its controlling terminal: wall seconds, and what it
    drew."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drawn = []

    def drain():
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's other side closed
                break
            if not chunk:
                break
            drawn.append(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                             start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    _, status, _ = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    os.close(slave)
    reader.join()
    os.close(master)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{argv[0]} failed with {code} on a terminal: {error.strip()}")
    return wall, b"".join(drawn)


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
    for i in range(rounds + 1):
        order = [row.sides[(i + k) % n] for k in range(n)]
        if i % 2:
            order.reverse()
        got = {}
        for side in order:
            row.prepare()
            wall, cpu, peak = run_once(side.argv, inputs[side.stdin], scratch, row.rss,
                                       side.stdout_path)
            got[side.label] = (wall, cpu)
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
    print("zuplan with standard input /dev/null (no key can come) and a pipe held open"
          " (a key may come), each against dd bs=32K and dd bs=1M (cat for the startup):"
          " medians of per-round wall-time ratios; median wall seconds; zuplan's highest"
          " peak resident size.")
    print()
    print("| fs | piece | row | null/dd 32K | null/dd 1M | pipe/dd 32K | pipe/dd 1M |"
          " wall null | wall pipe | wall dd 32K | wall dd 1M | peak RSS |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for label, row, r in results:
        ratio, wall = r["ratio"], r["wall"]
        other = "dd 1M" if "dd 1M" in wall else "cat"
        cells = [ratio.get(("null", "dd 32K")), ratio.get(("null", other)),
                 ratio.get(("pipe", "dd 32K")), ratio.get(("pipe", other))]
        ms = row.size == 1  # the startup row, in milliseconds
        walls = [wall["null"], wall["pipe"], wall["dd 32K"], wall[other]]
        wall_cells = [f"{w * 1000:.3f} ms" if ms else f"{w:.3f}" for w in walls]
        if other == "cat":
            wall_cells[3] += " (cat)"
        rss = f"{r['rss'] / MIB:.2f} MiB" if r["rss"] else "-"
        print(f"| {label} | {size_text(row.size)} | {row.name} | "
              + " | ".join(f"{c:.3f}" for c in cells) + " | "
              + " | ".join(wall_cells) + f" | {rss} |")
    if quick:
        print("\n(quick mode: small sizes, one round; the figures say nothing about speed)")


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
                        help="only these rows, as 2,3 (default: all)")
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

    # No key ever arrives on either: /dev/null ends at once, the pipe's
    # writer stays open and silent.
    keys_read, keys_write = os.pipe()
    null = os.open(os.devnull, os.O_RDONLY)
    inputs = {"null": null, "pipe": keys_read}
    results = []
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
        os.close(keys_write)
        os.close(keys_read)
        os.close(null)
        for _, place in places:
            shutil.rmtree(place, ignore_errors=True)

    print_tables(results, args.pairs, args.startup_rounds, args.quick and terminal is None)
    if terminal:
        print_terminal_table(terminal[0], terminal_size, terminal[1])
        if args.quick:
            print("\n(quick mode: small sizes, one round; the figures say nothing about speed)")


if __name__ == "__main__":
    main()
