#!/usr/bin/env python3
"""Two or more builds of the game timed on one level in turn, under Xvfb (Mesa's software GL
where there is no GPU), so that a busy machine slows them alike:

    bench/frames_side_by_side.py --level 4 --rounds 3 old=/tmp/old/ridgeline:/tmp/old/content \
        new=build/release/app/ridgeline:content \
        new-full=build/release/app/ridgeline:content:ridgeline.graphics.render_percent=100

Each build runs the level's play view with --bench-frames (the level loaded and started by a
script first, none of it timed) and the runs alternate, round by round. Each build is given
with the content of its own commit (a build may not read another's content), and optionally
stored settings that override the preset's. Prints each run's
`bench:` figures, then per build the median FPS, processor time a frame (all threads and the
game's own) and GPU pass times, and each build's ratio to the first.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

SCRIPT = """store set-int Instruction 1
{store}set GlobalScripts.CurrLevelIndex {level}
scene Game_Play
step 480
press UI/Play
step 60
"""


def run(binary, content, level, frames, quality, size, store):
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "level.rsc")
        with open(script, "w") as f:
            f.write(SCRIPT.format(level=level, store=store))
        w, h = size.split("x")
        cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {w}x{h}x24", binary, "--content", content,
               "--offline", "--quality", quality, "--size", size, "--data-dir",
               os.path.join(work, "data"), "--script", script, "--bench-frames", str(frames)]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=1800).stdout
    lines = [l for l in out.splitlines() if l.startswith("bench:")]
    figures = {}
    for l in lines:
        if m := re.search(r"([\d.]+) FPS", l):
            figures["fps"] = float(m.group(1))
        if m := re.search(r"processor ([\d.]+) ms a frame over all threads, ([\d.]+) ms", l):
            figures["cpu_all"], figures["cpu_game"] = float(m.group(1)), float(m.group(2))
        if l.startswith("bench: gpu ms"):
            for name, ms in re.findall(r"(\w+) ([\d.]+)", l.split(":", 2)[2]):
                figures["gpu_" + name] = float(ms)
        if m := re.search(r"([\d.]+) draw calls a frame, (\d+) triangles", l):
            figures["draws"], figures["triangles"] = float(m.group(1)), float(m.group(2))
    return lines, figures


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("builds", nargs="+", help="NAME=BINARY:CONTENT_DIR")
    p.add_argument("--level", type=int, default=4)
    p.add_argument("--frames", type=int, default=150)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--quality", default="medium")
    p.add_argument("--size", default="1280x720")
    a = p.parse_args()
    builds = []
    for b in a.builds:
        name, _, rest = b.partition("=")
        binary, _, rest = rest.partition(":")
        content, _, store = rest.partition(":")
        if not name or not binary or not content:
            sys.exit(f"bad build {b!r}: give NAME=BINARY:CONTENT_DIR[:KEY=INT,...]")
        # Stored settings read by the first frame (after --quality has saved its preset).
        lines = "".join(f"store set-int {k} {v}\n" for k, _, v in
                        (kv.partition("=") for kv in store.split(",") if kv))
        builds.append((name, binary, content, lines))
    results = {name: [] for name, _, _, _ in builds}
    for r in range(a.rounds):
        for name, binary, content, store in builds:
            lines, figures = run(binary, content, a.level, a.frames, a.quality, a.size, store)
            load = os.getloadavg()[0]
            print(f"== {name}, round {r + 1}, load {load:.0f}")
            print("\n".join(lines) if lines else "(no bench lines: the run failed)", flush=True)
            if "fps" in figures:
                results[name].append(figures)
    print(f"\nlevel {a.level}, {a.quality}, {a.size}, medians of {a.rounds} rounds:")
    first = None
    for name, _, _, _ in builds:
        runs = results[name]
        if not runs:
            print(f"{name}: no runs")
            continue
        med = {k: statistics.median(r[k] for r in runs if k in r) for k in runs[0]}
        first = first or med
        gpu = ", ".join(f"{k[4:]} {v:.1f}" for k, v in med.items() if k.startswith("gpu_"))
        print(f"{name}: {med['fps']:.1f} FPS (x{med['fps'] / first['fps']:.2f}), processor "
              f"{med.get('cpu_all', 0):.1f} ms a frame (x{med.get('cpu_all', 0) / max(first.get('cpu_all', 1), 1e-9):.2f}), "
              f"game's thread {med.get('cpu_game', 0):.1f} ms "
              f"(x{med.get('cpu_game', 0) / max(first.get('cpu_game', 1), 1e-9):.2f}); "
              f"{med.get('triangles', 0):.0f} triangles; gpu ms: {gpu}")


if __name__ == "__main__":
    main()
