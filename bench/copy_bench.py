#!/usr/bin/python3
"""Times zuplan's block copy against GNU dd on the same pieces.

Builds the release binary, makes its own data (a random source kept in the
page cache, on tmpfs under /dev/shm and on the disk under the build folder,
and a 16 GiB sparse file), runs every row as alternating pairs of zuplan and
dd, prints one table and removes its data.

  bench/copy_bench.py [--build DIR] [--pairs N] [--quick]

--quick uses small sizes and one pair: it shows the script still works and
says nothing about speed.
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

KIB = 1024
MIB = 1024 * KIB
GIB = 1024 * MIB
OFFSET = 1000
POS_MAX = 2**31 - 1  # POS_ORIGEN is a signed 32-bit number
SPARSE_SIZE = 16 * GIB


def run_once(argv, keys_fd, scratch):
    """Runs argv with no terminal and no key arriving: wall, cpu, peak RSS.

    The run goes through /usr/bin/time, a small process, for the peak
    resident size: a child forked from this script would count the
    script's own pages as its peak. Wall and cpu are taken here (wait4
    counts the reaped grandchild); time's own share is the same on both
    sides.
    """
    report = os.path.join(scratch, "rss")
    start = time.perf_counter()
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                             stdin=keys_fd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, start_new_session=True)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if code != 0:
        sys.exit(f"{argv[0]} failed with {code}: {error.strip()}\n  {' '.join(argv)}")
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


class Row:
    def __init__(self, name, zuplan, other, prepare, check, other_is_dd=True):
        self.name = name
        self.zuplan = zuplan  # argv
        self.other = other  # argv: dd, or zuplan again
        self.prepare = prepare  # run before every timed run, outside the timing
        self.check = check  # after the runs: the destination is right
        self.other_is_dd = other_is_dd


def rows_for(place, zuplan, n, chunk):
    src = os.path.join(place, "source.bin")
    dst = os.path.join(place, "destination.bin")
    sparse = os.path.join(place, "sparse.bin")
    dd = ["dd", f"if={src}", f"of={dst}", "bs=32K", "iflag=skip_bytes,count_bytes",
          f"skip={OFFSET}", f"count={n}", "status=none"]

    def absent():
        if os.path.exists(dst):
            os.unlink(dst)
        os.sync()

    def existing():
        # The same size as the piece: both sides overwrite it in place.
        if not os.path.exists(dst) or os.path.getsize(dst) != n:
            with open(dst, "ab") as f:
                f.truncate(n)
            read_through(dst)
        os.sync()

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

    end = sparse_end(chunk)
    return [
        Row("1 uncoded, new destination",
            [zuplan, src, dst, str(OFFSET), str(n)], dd, absent, expect_size(n)),
        Row("2 uncoded, overwrite (P)",
            [zuplan, src, dst, str(OFFSET), str(n), "-P"], dd + ["conv=notrunc"],
            existing, expect_size(n)),
        Row("3 XOR $5A, overwrite (P)",
            [zuplan, src, dst, str(OFFSET), str(n), "$5A", "-P"], dd + ["conv=notrunc"],
            existing, no_check),
        Row("4 uncoded, append (A)",
            [zuplan, src, dst, str(OFFSET), str(n), "-A"],
            dd + ["oflag=append", "conv=notrunc"], base, expect_size(2 * n)),
        Row(f"5 sparse: {chunk // MIB} MiB at {end} / at 0",
            [zuplan, sparse, dst, str(end), str(chunk), "-P"],
            [zuplan, sparse, dst, "0", str(chunk), "-P"],
            existing_small(dst, chunk), no_check, other_is_dd=False),
    ]


def existing_small(dst, size):
    def prepare():
        with open(dst, "ab") as f:
            f.truncate(size)
        os.sync()
    return prepare


def time_row(row, pairs, keys_fd, scratch):
    """Alternating pairs after one warm-up pair; the order flips every pair."""
    ratios, walls, cpus, rss = [], ([], []), ([], []), []
    for i in range(pairs + 1):
        order = (0, 1) if i % 2 == 0 else (1, 0)
        got = {}
        for side in order:
            row.prepare()
            got[side] = run_once(row.zuplan if side == 0 else row.other, keys_fd, scratch)
            if side == 0:
                row.check()
        if i == 0:
            continue  # warm-up
        ratios.append(got[0][0] / got[1][0])
        for side in (0, 1):
            walls[side].append(got[side][0])
            cpus[side].append(got[side][1])
        rss.append(got[0][2])
    return {
        "ratio": statistics.median(ratios),
        "wall": [statistics.median(w) for w in walls],
        "cpu": [statistics.median(c) for c in cpus],
        "rss": max(rss),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--pairs", type=int, default=9, help="timed pairs per row (default 9)")
    parser.add_argument("--quick", action="store_true", help="small sizes, one pair")
    parser.add_argument("--rows", type=lambda t: {int(r) for r in t.split(",")},
                        help="only these rows, as 2,3 (default: all)")
    parser.add_argument("--places", default="tmpfs,disk",
                        help="tmpfs, disk or both (default: tmpfs,disk)")
    args = parser.parse_args()
    if args.quick:
        args.pairs = 1
    n = 4 * MIB if args.quick else GIB
    chunk = 1 * MIB if args.quick else 64 * MIB

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(os.path.join(root, args.build))
    subprocess.run(["cmake", "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "zuplan", "-j",
                    str(os.cpu_count() or 2)], check=True, stdout=subprocess.DEVNULL)
    zuplan = os.path.join(build, "zuplan")
    for tool, package in (("dd", "coreutils"), ("/usr/bin/time", "time")):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is missing (Debian package {package})")

    places = []
    wanted = args.places.split(",")
    if "tmpfs" in wanted and os.path.isdir("/dev/shm"):
        places.append(("tmpfs", f"/dev/shm/zuplan-bench-{os.getpid()}"))
    if "disk" in wanted:
        places.append(("disk", os.path.join(build, f"bench-data-{os.getpid()}")))

    # Keys never arrive: standard input is a pipe whose writer stays open.
    keys_read, keys_write = os.pipe()
    results = []
    try:
        first_src = None
        for label, place in places:
            os.makedirs(place)
            src = os.path.join(place, "source.bin")
            if first_src is None:
                write_random(src, OFFSET + n + 64 * KIB)
                first_src = src
            else:
                shutil.copyfile(first_src, src)
            read_through(src)
            make_sparse(os.path.join(place, "sparse.bin"), [(0, chunk), (sparse_end(chunk), chunk)])
            for number, row in enumerate(rows_for(place, zuplan, n, chunk), 1):
                if args.rows and number not in args.rows:
                    continue
                print(f"  {label:5} row {row.name} ...", file=sys.stderr, flush=True)
                results.append((label, row, time_row(row, args.pairs, keys_read, place)))
    finally:
        os.close(keys_write)
        os.close(keys_read)
        for _, place in places:
            shutil.rmtree(place, ignore_errors=True)

    size = f"{n // MIB} MiB" if n < GIB else f"{n // GIB} GiB"
    print(f"zuplan against GNU dd, {size} pieces from offset {OFFSET}, page cache;"
          f" {args.pairs} pairs per row after a warm-up pair")
    print(f"{os.cpu_count()} cores, {platform.processor() or platform.machine()},"
          f" Linux {platform.release()}")
    print()
    print("| fs | row | zuplan/dd | zuplan wall s | dd wall s | zuplan cpu s | dd cpu s |"
          " zuplan peak RSS |")
    print("|---|---|---|---|---|---|---|---|")
    for label, row, r in results:
        # Row 5 sets zuplan against itself: the other side is the piece at 0.
        mark = "" if row.other_is_dd else " (at 0)"
        print(f"| {label} | {row.name} | {r['ratio']:.3f} | {r['wall'][0]:.3f} |"
              f" {r['wall'][1]:.3f}{mark} | {r['cpu'][0]:.3f} | {r['cpu'][1]:.3f}{mark} |"
              f" {r['rss'] / MIB:.2f} MiB |")
    if args.quick:
        print("\n(quick mode: small sizes, one pair; the figures say nothing about speed)")


if __name__ == "__main__":
    main()
