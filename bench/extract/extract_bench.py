#!/usr/bin/env python3
"""Whole-process extraction timings: corvale-cli beside unzip, bsdtar and 7zz.

Builds (once, cached in the work folder) a 1 GB ZIP of 5,000 deflated text-like files of
50 KB to 1 MB spread over top-level folders, and a .tar.gz of the same tree. Then, in one
run and on the same disk, it times:

  * the ZIP with every top-level item selected, so that corvale-cli's own ZIP writer runs,
    against `unzip -q -d`, `bsdtar -x -C` and `7zz x`, all bound to one core, and again
    with corvale-cli free to use every core;
  * the .tar.gz whole and with every top-level item selected (both by the libarchive writer,
    in process) against `bsdtar -x -C`.

Each command runs --repeat times into a fresh folder (removed before the next run, outside
the timing), the commands taking turns; the archive is read once beforehand so that every
tool finds it cached. Wall time (median and best), CPU time and peak resident set per
process are printed.

usage: extract_bench.py --cli PATH/corvale-cli [--work DIR] [--repeat N] [--files N]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

def text_pool(size, seed=1):
    """Prose-like lines over a Zipf-distributed vocabulary: it deflates about as well as
    source code or logs do (roughly 3:1), unlike a handful of repeated words."""
    rng = random.Random(seed)
    letters = "etaoinshrdlcumwfgypbvkjxqz"
    vocabulary = ["".join(rng.choice(letters[:rng.randint(8, 26)]) for _ in range(rng.randint(2, 11))) for _ in range(20000)]
    weights = [1.0 / (rank + 1) for rank in range(len(vocabulary))]
    lines = []
    total = 0
    while total < size:
        words = rng.choices(vocabulary, weights, k=rng.randint(5, 16))
        line = " ".join(words) + (", %d.\n" % rng.randint(0, 999999))
        lines.append(line)
        total += len(line)
    return "".join(lines).encode()


def build_tree(root, files):
    """5,000 files, 50 KB - 1 MB, about 1 GB in all: sizes skewed towards the small end."""
    pool = text_pool(8 << 20)
    rng = random.Random(7)
    total = 0
    for i in range(files):
        size = int(50_000 + 950_000 * rng.random() ** 5)
        folder = os.path.join(root, "set%02d" % (i % 25), "part%d" % (i % 4))
        os.makedirs(folder, exist_ok=True)
        start = rng.randrange(0, len(pool) - size)
        with open(os.path.join(folder, "file%05d.txt" % i), "wb") as out:
            out.write(b"file %d\n" % i)
            out.write(pool[start:start + size])
        total += size
    return total


def ensure_archives(work, files):
    tree = os.path.join(work, "tree")
    zip_path = os.path.join(work, "bench.zip")
    tgz_path = os.path.join(work, "bench.tar.gz")
    if not os.path.exists(os.path.join(work, ".tree-done")):
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(tree)
        total = build_tree(tree, files)
        print("tree: %d files, %.2f GB" % (files, total / 1e9), flush=True)
        open(os.path.join(work, ".tree-done"), "w").close()
    items = sorted(os.listdir(tree))
    if not os.path.exists(zip_path):
        subprocess.run(["zip", "-q", "-r", zip_path] + items, cwd=tree, check=True)
    if not os.path.exists(tgz_path):
        subprocess.run(["bsdtar", "-czf", tgz_path] + items, cwd=tree, check=True)
    return zip_path, tgz_path, items


def read_once(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def run_once(command, out_dir):
    """Wall time, CPU time and peak resident set of one run into a fresh folder. GNU time
    measures the peak: a child forked from this (large) Python process would report our
    pages as its own."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    subprocess.run(["sync"])
    peak_file = os.path.join(os.path.dirname(out_dir), "peak-rss")
    command = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + [part.replace("{out}", out_dir) for part in command]
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command[:10]), error))
    with open(peak_file) as peak:
        rss_kb = int(peak.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, rss_kb


def compare(title, commands, out_dir, repeat):
    """Runs the commands in turn, round after round, so that a busy moment of the machine
    falls on all of them alike."""
    results = {label: [] for label, _ in commands}
    for _ in range(repeat):
        for label, command in commands:
            results[label].append(run_once(command, out_dir))
    shutil.rmtree(out_dir, ignore_errors=True)
    print(title)
    width = max(len(label) for label in results)
    for label, runs in results.items():
        walls = [run[0] for run in runs]
        cpus = [run[1] for run in runs]
        print("  %-*s  wall median %6.2f s  best %6.2f s   cpu median %6.2f s   max RSS %6.1f MB"
              % (width, label, statistics.median(walls), min(walls), statistics.median(cpus), max(run[2] for run in runs) / 1024), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", default="/tmp/corvale-extract-bench")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--files", type=int, default=5000)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    zip_path, tgz_path, items = ensure_archives(args.work, args.files)
    out = os.path.join(args.work, "out")
    one_core = ["taskset", "-c", "0"]
    cli = os.path.abspath(args.cli)
    print("zip: %.2f GB on disk, %d top-level items; %d cores" % (os.path.getsize(zip_path) / 1e9, len(items), os.cpu_count()), flush=True)

    read_once(zip_path)
    compare("ZIP, every top-level item selected:", [
        ("unzip -q -d (1 core)", one_core + ["unzip", "-q", zip_path, "-d", "{out}"]),
        ("bsdtar -x -C (1 core)", one_core + ["bsdtar", "-x", "-f", zip_path, "-C", "{out}"]),
        ("7zz x (1 core)", one_core + ["7zz", "x", "-bd", "-y", "-o{out}", zip_path]),
        ("corvale-cli extract ITEMS (1 core)", one_core + [cli, "extract", zip_path] + items + ["-C", "{out}"]),
        ("7zz x (all cores)", ["7zz", "x", "-bd", "-y", "-o{out}", zip_path]),
        ("corvale-cli extract ITEMS (all cores)", [cli, "extract", zip_path] + items + ["-C", "{out}"]),
    ], out, args.repeat)

    read_once(tgz_path)
    compare("tar.gz, the whole archive and every top-level item selected:", [
        ("bsdtar -x -C", ["bsdtar", "-x", "-f", tgz_path, "-C", "{out}"]),
        ("corvale-cli extract (whole, in process)", [cli, "extract", tgz_path, "-C", "{out}"]),
        ("corvale-cli extract ITEMS (libarchive writer)", [cli, "extract", tgz_path] + items + ["-C", "{out}"]),
    ], out, args.repeat)


if __name__ == "__main__":
    main()
