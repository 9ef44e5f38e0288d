#!/usr/bin/env bash
# Pictures of the creatures at work, taken by the game's own window under Xvfb from the
# console scripts in creatures/: a herd grazing through the scope, a deer running, a soldier
# aiming, a ragdoll lying on the ground. They go to docs/screenshots/creatures/ (or DIR).
#
#   docs/screenshots/creatures.sh [DIR]
#
# BUILD names the build folder (default build/release).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${BUILD:-$root/build/release}/app/ridgeline
out=$(realpath -m "${1:-$here/creatures}")

[ -x "$bin" ] || { echo "creatures.sh: no game at $bin (build it first)" >&2; exit 2; }
command -v xvfb-run > /dev/null || { echo "creatures.sh: xvfb-run is missing (scripts/install-deps)" >&2; exit 2; }
mkdir -p "$out"

for script in herd_grazing deer_running soldier_aiming ragdoll; do
    tmp=$(mktemp -d)
    sed -e "s|@OUT@|$out|g" "$here/creatures/$script.rsc" > "$tmp/script.rsc"
    if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --size 1280x720 \
            --data-dir "$tmp/data" --script "$tmp/script.rsc" > "$tmp/out.txt" 2>&1 ||
        grep -q "^error" "$tmp/out.txt"; then
        cat "$tmp/out.txt" >&2
        echo "creatures.sh: $script failed" >&2
        rm -rf "$tmp"
        exit 1
    fi
    rm -rf "$tmp"
    echo "creatures.sh: $out/$script.png"
done
