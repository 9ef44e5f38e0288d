#!/usr/bin/env bash
# Pictures of the creatures and machines at work, taken by the game's own window under Xvfb
# from the console scripts in creatures/: a herd grazing through the scope, a deer running, a
# ragdoll lying on the ground, the bullet in flight and its impact, the hunter, and the road
# traffic. They go to docs/screenshots/creatures/ (or DIR) at 960x540, squeezed to a palette
# by pngquant when it is there (scripts/install-deps brings it). The line-up (every creature,
# machine and prop in a row, close up and through the scope from 300 m, a deer galloping, a
# soldier aiming) is a scene of its own, creatures/lineup/, added to a copy of the content.
#
#   docs/screenshots/creatures.sh [DIR [SCRIPT...]]
#
# BUILD names the build folder (default build/release). Three scripts run at a time; each
# frame is 0.05 s of game time, so the pictures do not depend on the machine's speed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${BUILD:-$root/build/release}/app/ridgeline
out=$(realpath -m "${1:-$here/creatures}")
shift $(($# > 0 ? 1 : 0))
scripts=("$@")
[ ${#scripts[@]} -gt 0 ] ||
    scripts=(herd_grazing deer_running ragdoll bullet hunter vehicles lineup)
size=960x540

[ -x "$bin" ] || { echo "creatures.sh: no game at $bin (build it first)" >&2; exit 2; }
command -v xvfb-run > /dev/null || { echo "creatures.sh: xvfb-run is missing (scripts/install-deps)" >&2; exit 2; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shoot NAME: runs creatures/NAME.rsc in a fresh data folder; its pictures land in $out.
shoot() {
    local name=$1 tmp="$work/$1" script="$here/creatures/$1.rsc" content=()
    mkdir -p "$tmp/pictures"
    if [ -d "$here/creatures/$name" ]; then
        cp -r "$root/content" "$tmp/content"
        cp "$here/creatures/$name/$name.yaml" "$tmp/content/scenes/"
        echo "  - ${name^}: scenes/$name.yaml" >> "$tmp/content/build.yaml"
        script="$here/creatures/$name/$name.rsc"
        content=(--content "$tmp/content")
    fi
    sed -e "s|@OUT@|$tmp/pictures|g" "$script" > "$tmp/script.rsc"
    if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --size "$size" --offline \
            --dt 0.05 --data-dir "$tmp/data" "${content[@]}" --script "$tmp/script.rsc" > "$tmp/out.txt" 2>&1 ||
        grep -q "^error" "$tmp/out.txt"; then
        cat "$tmp/out.txt" >&2
        echo "creatures.sh: $name failed" >&2
        return 1
    fi
    for picture in "$tmp"/pictures/*.png; do
        if command -v pngquant > /dev/null; then
            pngquant --quality 60-90 --speed 1 --force --output "$out/$(basename "$picture")" "$picture"
        else
            cp "$picture" "$out/"
        fi
        echo "creatures.sh: $out/$(basename "$picture")"
    done
}

status=0
for ((i = 0; i < ${#scripts[@]}; i += 3)); do
    pids=()
    for name in "${scripts[@]:i:3}"; do
        shoot "$name" &
        pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
done
exit $status
