#!/usr/bin/env bash
# Screenshots of every screen, taken by the game's own window under Xvfb from the console
# scripts in screens/ (each `screenshot PATH` saves the next frame drawn).
#
#   docs/screenshots/make.sh            the pictures the README shows, into docs/screenshots/
#   docs/screenshots/make.sh --all DIR  every screen at 1280x720, 1920x1080, 1366x768, 800x600
#                                       and 2560x1080 (and the touch controls at each) into DIR
#
# BUILD names the build folder (default build/release). The start-up brings the local ad
# platform up (its banners and interstitials are in the pictures) unless the machine has no
# network interface at all.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${BUILD:-$root/build/release}/app/ridgeline
all_sizes=(1280x720 1920x1080 1366x768 800x600 2560x1080)

[ -x "$bin" ] || { echo "make.sh: no game at $bin (build it first)" >&2; exit 2; }
command -v xvfb-run > /dev/null || { echo "make.sh: xvfb-run is missing (scripts/install-deps)" >&2; exit 2; }

# run SIZE SCRIPT OUT [GAME OPTIONS...]: one script in a fresh data folder; its pictures go to
# OUT as NAME_SIZE.png.
run() {
    local size=$1 script=$2 out=$3
    shift 3
    local tmp
    tmp=$(mktemp -d)
    sed -e "s|@OUT@|$out|g" -e "s|@SIZE@|_$size|g" "$here/screens/$script" > "$tmp/script.rsc"
    if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --size "$size" \
            --data-dir "$tmp/data" --dt 0.05 --script "$tmp/script.rsc" "$@" > "$tmp/out.txt" 2>&1 ||
        grep -q "^error" "$tmp/out.txt"; then
        cat "$tmp/out.txt" >&2
        echo "make.sh: $script at $size failed" >&2
        rm -rf "$tmp"
        return 1
    fi
    rm -rf "$tmp"
}

# every SIZE OUT: every screen at one size.
every() {
    run "$1" menus.rsc "$2"
    run "$1" settings.rsc "$2"
    run "$1" level.rsc "$2"
    run "$1" page_android.rsc "$2" --platform android
}

if [ "${1:-}" = "--all" ]; then
    out=$(realpath -m "${2:?make.sh --all needs a folder}")
    mkdir -p "$out"
    for size in "${all_sizes[@]}"; do
        echo "make.sh: $size"
        every "$size" "$out"
    done
    exit 0
fi

# The README's pictures: the screens at the common size, a few at the narrowest and the widest.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 1280x720 800x600 2560x1080; do
    every "$size" "$tmp"
done
run 1280x720 shot.rsc "$tmp"
keep=(consent_1280x720 title_1280x720 main_menu_1280x720 levels_1280x720 level_page_1280x720
      play_1280x720 instructions_1280x720 hud_1280x720 paused_1280x720 success_1280x720
      hud_android_1280x720 main_menu_800x600 hud_800x600 failed_800x600 hud_2560x1080
      time_up_2560x1080 shot_tracer_1280x720 impact_dust_1280x720 bullet_flight_1280x720
      bullet_impact_1280x720 settings_screen_1280x720 settings_keys_1280x720
      settings_screen_800x600 settings_display_800x600 settings_sound_800x600)
for name in "${keep[@]}"; do
    cp "$tmp/$name.png" "$here/screens/$name.png"
done
echo "make.sh: ${#keep[@]} pictures in docs/screenshots/screens"
