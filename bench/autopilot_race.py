#!/usr/bin/env python3
"""Times the autopilot of two builds side by side, and checks that they play alike.

    bench/autopilot_race.py BASE_BUILD NEW_BUILD [--runs N] [--difficulty D ...] [--seed S]

Each run plays all fifteen levels headless with one build and then the other (the order
alternating from run to run), so that a busy machine slows both alike; the table shows the
fastest and the median seconds of each build, the ratio of the medians, and the load average
before and after; and the processor seconds the game used (user and system), which a busy
machine disturbs less than the seconds on the clock. The autopilot's table (results, times left, shots, kills, bullet camera
flights) must be the same for both builds on every difficulty, or the script fails.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time


def play(build, difficulty, seed):
    game = os.path.join(build, "app", "ridgeline")
    with tempfile.TemporaryDirectory() as data:
        used = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.monotonic()
        r = subprocess.run([game, "--headless", "--autoplay", "--difficulty", difficulty,
                            "--seed", str(seed), "--data-dir", data],
                           capture_output=True, text=True)
        seconds = time.monotonic() - t0
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - used.ru_utime) + (after.ru_stime - used.ru_stime)
    table = [line for line in r.stdout.splitlines() if line.startswith("autoplay:")]
    if r.returncode != 0:
        sys.exit(f"{game} on {difficulty}: the autopilot did not win every level:\n" +
                 "\n".join(table[-20:]))
    return seconds, cpu, table


def main():
    p = argparse.ArgumentParser()
    p.add_argument("base")
    p.add_argument("new")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--difficulty", action="append")
    p.add_argument("--seed", type=int, default=7)
    a = p.parse_args()
    difficulties = a.difficulty or ["Medium"]
    builds = (a.base, a.new)
    load_before = os.getloadavg()
    times = {(b, d): [] for b in builds for d in difficulties}
    cpus = {(b, d): [] for b in builds for d in difficulties}
    for run in range(a.runs):
        for d in difficulties:
            order = builds if run % 2 == 0 else builds[::-1]
            tables = {}
            for b in order:
                seconds, cpu, tables[b] = play(b, d, a.seed)
                times[(b, d)].append(seconds)
                cpus[(b, d)].append(cpu)
            if tables[a.base] != tables[a.new]:
                sys.exit(f"{d}: the builds play differently:\n  " + "\n  ".join(
                    f"{x}  |  {y}" for x, y in zip(tables[a.base], tables[a.new]) if x != y))
        print(f"run {run + 1} of {a.runs}: tables alike", file=sys.stderr)
    load_after = os.getloadavg()
    print(f"autopilot, 15 levels headless, seed {a.seed}, {a.runs} runs each, side by side")
    print(f"load average before {load_before[0]:.1f}, after {load_after[0]:.1f} "
          f"({os.cpu_count()} cores)")
    for d in difficulties:
        base, new = times[(a.base, d)], times[(a.new, d)]
        print(f"{d:<7} {a.base}: fastest {min(base):.2f} s, median {statistics.median(base):.2f} s"
              f" | {a.new}: fastest {min(new):.2f} s, median {statistics.median(new):.2f} s"
              f" | new / base {statistics.median(new) / statistics.median(base):.2f}"
              f" | tables identical")
        base_cpu, new_cpu = cpus[(a.base, d)], cpus[(a.new, d)]
        print(f"{'':<7} processor seconds, median: {statistics.median(base_cpu):.2f} | "
              f"{statistics.median(new_cpu):.2f} | new / base "
              f"{statistics.median(new_cpu) / statistics.median(base_cpu):.2f}")


if __name__ == "__main__":
    main()
