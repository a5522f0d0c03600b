#!/usr/bin/env python3
"""Whole-process benchmarks of two builds of the host, interleaved, with their medians.

    bench/compare_hosts.py BEFORE_HOST AFTER_HOST [--rounds N] [--filter REGEX] [--bench PATH]

Runs bq_bench's whole-process benchmarks (default: the headless level and start-up ones) on
BEFORE, then AFTER, N times over (default 5), so that both see the same load on a shared machine,
and prints for each benchmark the median wall time, processor time and peak memory of each side
and the change. It also prints what the dynamic loader does for each at start: the shared objects
a headless offline frame loads and the loader's cycles for `--help` (LD_DEBUG, glibc only).
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BENCH = os.path.join(HERE, "..", "build", "release", "bench", "bq_bench")
DEFAULT_FILTER = "HeadlessLevelProcess|StartUpToFirstFrame"


def run_bench(bench, host, pattern):
    """One bq_bench run on `host`: {benchmark name: (wall ms, cpu ms, peak MB)}."""
    env = dict(os.environ, BQ_BENCH_HOST=host)
    out = subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    figures = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("error_occurred"):
            continue
        name = entry["run_name"].split("/iterations")[0]
        figures[name] = (entry["real_time"], entry.get("cpu_ms", float("nan")), entry.get("peak_MB", float("nan")))
    return figures


def loader_figures(host):
    """(objects a headless offline frame loads, loader cycles of --help), or None without glibc's LD_DEBUG."""
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "ld")
        env = dict(os.environ, LD_DEBUG="files", LD_DEBUG_OUTPUT=log)
        subprocess.run([host, "--headless", "--offline", "--frames", "1", "--data-dir", os.path.join(work, "data")],
                       env=env, capture_output=True, check=False)
        objects = 0
        for name in os.listdir(work):
            if name.startswith("ld."):
                with open(os.path.join(work, name), errors="replace") as f:
                    objects += sum(1 for line in f if "generating link map" in line)
        stats = subprocess.run([host, "--help"], env=dict(os.environ, LD_DEBUG="statistics"),
                               capture_output=True, text=True, check=False).stderr
    cycles = re.search(r"total startup time in dynamic loader: (\d+)", stats)
    if not objects or not cycles:
        return None
    return objects, int(cycles.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default=DEFAULT_FILTER)
    parser.add_argument("--bench", default=DEFAULT_BENCH)
    args = parser.parse_args()
    hosts = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.after)}
    for side, host in hosts.items():
        if not os.access(host, os.X_OK):
            sys.exit(f"compare_hosts: {side} host {host} is not an executable")

    runs = {"before": [], "after": []}
    for round_number in range(1, args.rounds + 1):
        with open("/proc/loadavg") as f:
            load = " ".join(f.read().split()[:3])
        print(f"round {round_number}/{args.rounds} (load average {load})", file=sys.stderr)
        for side in ("before", "after"):
            runs[side].append(run_bench(args.bench, hosts[side], args.filter))

    def median(side, name, index):
        values = [run[name][index] for run in runs[side] if name in run]
        return statistics.median(values) if values else float("nan")

    names = sorted(set().union(*runs["before"]) & set().union(*runs["after"]))
    print(f"medians of {args.rounds} interleaved rounds: before -> after")
    for name in names:
        wall = (median("before", name, 0), median("after", name, 0))
        cpu = (median("before", name, 1), median("after", name, 1))
        peak = (median("before", name, 2), median("after", name, 2))
        change = (wall[1] / wall[0] - 1) * 100 if wall[0] else float("nan")
        print(f"  {name:40s} wall {wall[0]:8.1f} -> {wall[1]:8.1f} ms ({change:+5.1f} %)"
              f"  cpu {cpu[0]:8.1f} -> {cpu[1]:8.1f} ms  peak {peak[0]:5.1f} -> {peak[1]:5.1f} MB")
    loaders = {side: loader_figures(host) for side, host in hosts.items()}
    if all(loaders.values()):
        (objects_before, cycles_before), (objects_after, cycles_after) = loaders["before"], loaders["after"]
        print(f"  shared objects loaded by a headless offline frame: {objects_before} -> {objects_after}")
        print(f"  dynamic loader's start-up cycles (--help): {cycles_before} -> {cycles_after}")


if __name__ == "__main__":
    main()
