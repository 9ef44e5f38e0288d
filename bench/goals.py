#!/usr/bin/env python3
"""Measures the engine's cost goals in one go and prints them as a table of ranges.

    bench/goals.py [BUILD_DIR] [--runs N] [--repetitions N]

Each benchmark program of BUILD_DIR/bench runs N times (default 5) with N Google Benchmark
repetitions (default 3); a row shows the smallest and largest value seen. Ratios are measured
side by side inside one benchmark, so a busy machine slows both sides alike. The autopilot row
times the game playing all fifteen levels headless.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time


def run_bench(binary, bench_filter, repetitions):
    out = subprocess.run(
        [binary, f"--benchmark_filter={bench_filter}", f"--benchmark_repetitions={repetitions}",
         "--benchmark_format=json", "--benchmark_min_time=0.3"],
        check=True, capture_output=True, text=True).stdout
    rows = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    for b in rows:
        if "error_message" in b:
            sys.exit(f"{binary}: {b['name']}: {b['error_message']}")
    return rows


def values(rows, name, key):
    return [b[key] for b in rows if b["run_name"] == name]


def fmt(vs, unit=""):
    lo, hi = min(vs), max(vs)
    return f"{lo:.3g}{unit}" if f"{lo:.3g}" == f"{hi:.3g}" else f"{lo:.3g}–{hi:.3g}{unit}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build", nargs="?", default="build/release")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--repetitions", type=int, default=3)
    a = p.parse_args()
    bench = os.path.join(a.build, "bench")
    game = os.path.join(a.build, "app", "ridgeline")
    seen = {}

    def add(row, v):
        seen.setdefault(row, []).append(v)

    for run in range(a.runs):
        print(f"run {run + 1} of {a.runs}", file=sys.stderr)
        core = run_bench(f"{bench}/bench_core", "FrameRatio|DelayedCallRatio", a.repetitions)
        for v in values(core, "BM_FrameRatio", "frame_over_plain"):
            add("frame of 10,000 on_update vs plain virtual loop (objects side by side)", v)
        for v in values(core, "BM_FrameRatio", "frame_over_spread"):
            add("same, vs plain virtual loop spread like scene objects", v)
        for kept, label in ((1, "a kept Name"), (0, "its text")):
            for calls in (10, 100, 1000):
                name = f"BM_DelayedCallRatio/calls:{calls}/kept_name:{kept}"
                for v in values(core, name, "delayed_over_function"):
                    add(f"delayed call by name ({label}), {calls} a frame, vs a direct std::function call", v)
                for v in values(core, name, "delayed_over_closure"):
                    add(f"delayed call by name ({label}), {calls} a frame, vs a delayed std::function", v)
        phys = run_bench(f"{bench}/bench_physics", "RaycastRatio", a.repetitions)
        for v in values(phys, "BM_RaycastRatio", "engine_over_bullet"):
            add("ray vs Bullet's rayTest, 500 colliders", v)
        ai = run_bench(f"{bench}/bench_ai", "CombatCrowdFrame/(1|10)$", a.repetitions)
        one = values(ai, "BM_CombatCrowdFrame/1", "real_time")
        ten = values(ai, "BM_CombatCrowdFrame/10", "us_per_character")
        per_one = values(ai, "BM_CombatCrowdFrame/1", "us_per_character")
        for v in one:
            add("50 AI + 200 deer, share of 16.7 ms (%)", v / 16.7e3 * 100)
        for x, y in zip(per_one, ten):
            add("the same x10, cost per character vs x1", y / x)
        anim = run_bench(f"{bench}/bench_animation", "AnimationRatio", a.repetitions)
        for v in values(anim, "BM_AnimationRatio", "animated_over_still"):
            add("50 soldiers + 200 deer posed and skinned vs the same frame still", v)
        start = run_bench(f"{bench}/bench_startup", "StartUp|ProcessOnly", a.repetitions)
        for content in (1, 4):
            for warm in (1, 0):
                for first in (1, 0):
                    name = f"BM_StartUp/content:{content}/warm:{warm}/first_frame:{first}/real_time"
                    label = (f"start-up, content x{content}, {'warm' if warm else 'fresh'} cache, "
                             f"{'to the first frame' if first else '--script quit'} (ms)")
                    for v in values(start, name, "real_time"):
                        add(label, v)
        for v in values(start, "BM_ProcessOnly/real_time", "real_time"):
            add("the process alone, --version (ms)", v)
        with tempfile.TemporaryDirectory() as data:
            t0 = time.monotonic()
            r = subprocess.run([game, "--headless", "--autoplay", "--difficulty", "Medium",
                                "--seed", "7", "--data-dir", data],
                               capture_output=True, text=True)
            add("autopilot, 15 levels headless (s)", time.monotonic() - t0)
            if r.returncode != 0:
                sys.exit("the autopilot did not win every level:\n" + r.stdout[-2000:])

    width = max(len(k) for k in seen)
    for k, vs in seen.items():
        print(f"{k:<{width}}  {fmt(vs)}")


if __name__ == "__main__":
    main()
