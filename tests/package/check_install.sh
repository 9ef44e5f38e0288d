#!/usr/bin/env bash
# Checks an installed game where a player gets it, away from the source tree:
#   check_install.sh --build BUILD_DIR SOURCE_DIR   `cmake --install` of BUILD_DIR into a
#                                                   temporary prefix; every content file there
#   check_install.sh --deb PACKAGE SOURCE_DIR       the package unpacked into a temporary root
#                                                   (dpkg-deb -x); its executables do not name
#                                                   SOURCE_DIR/content, so cannot reach it
# Then, from a temporary folder with a fresh home: the layout, the desktop entry, metainfo,
# icons and manual pages; --version of both executables; the autopilot wins levels 0-2 on the
# installed content; ridgeline-config checks the shipped (encrypted) configuration copy.
set -euo pipefail

mode="$1" from="$2" source="$(cd "$3" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

case "$mode" in
  --build)
    prefix="$tmp/prefix"
    cmake --install "$from" --prefix "$prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
    ;;
  --deb)
    dpkg-deb -x "$from" "$tmp/root"
    prefix="$tmp/root/usr"
    for exe in "$prefix/games/ridgeline" "$prefix/bin/ridgeline-config"; do
      ! grep -q -F "$source/content" "$exe" || fail "$exe names the source tree's content"
    done
    ;;
  *) fail "usage: check_install.sh --build BUILD_DIR SOURCE_DIR | --deb PACKAGE SOURCE_DIR" ;;
esac

# The layout.
app_id=com.ridgeline.sniper
[ -x "$prefix/games/ridgeline" ] || fail "no games/ridgeline"
[ "$(readlink -f "$prefix/bin/ridgeline")" = "$(readlink -f "$prefix/games/ridgeline")" ] ||
  fail "bin/ridgeline is not the game"
[ -x "$prefix/bin/ridgeline-config" ] || fail "no bin/ridgeline-config"
content="$prefix/share/ridgeline"
shipped="$content/streaming/$app_id.xml"
[ -s "$shipped" ] || fail "no shipped configuration copy $shipped"
if [ "$mode" = --build ]; then
  missing="$(cd "$source/content" && find . -type f ! -name '.*' | while read -r f; do
    [ -f "$content/$f" ] || echo "$f"; done)"
  [ -z "$missing" ] || fail "content files not installed: $missing"
fi
for page in man6/ridgeline.6.gz man1/ridgeline-config.1.gz; do
  gzip -t "$prefix/share/man/$page" || fail "no manual page $page"
done
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" > "$tmp/as.log" ||
  { cat "$tmp/as.log"; fail "the metainfo does not validate"; }
icon="$(sed -n 's/^Icon=//p' "$prefix/share/applications/$app_id.desktop")"
for size in 16 22 24 32 48 64 128 256 512; do
  file "$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png" |
    grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "no ${size}px icon $icon"
done

# From elsewhere, with a home of its own.
mkdir -p "$tmp/run" "$tmp/home"
cd "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data"
version_re='^(ridgeline|ridgeline-config) [0-9]+\.[0-9]+\.[0-9]+ \(commit ([0-9a-f]+(-dirty)?|unknown)\)$'
game_version="$("$prefix/bin/ridgeline" --version)"
config_version="$("$prefix/bin/ridgeline-config" --version)"
[[ "$game_version" =~ $version_re ]] || fail "ridgeline --version printed: $game_version"
[[ "$config_version" =~ $version_re ]] || fail "ridgeline-config --version printed: $config_version"
[ "${game_version#ridgeline }" = "${config_version#ridgeline-config }" ] ||
  fail "the executables disagree: $game_version, $config_version"
"$prefix/bin/ridgeline" --help | grep -q -F -- "--content TEXT=$(cd "$content" && pwd -P)" ||
  fail "the game's default content is not $content"

"$prefix/bin/ridgeline" --headless --autoplay --levels 0-2 > "$tmp/autoplay.txt" ||
  { grep -v '^platform: ' "$tmp/autoplay.txt" | tail -20; fail "the autopilot did not win levels 0-2"; }
grep -q -x 'autoplay: summary 3/3 won on Medium' "$tmp/autoplay.txt" || fail "no summary line"
first_log_line="$(head -1 "$XDG_DATA_HOME/ridgeline/ridgeline.log")"
[ "${first_log_line#* }" = "$game_version" ] || fail "the log file starts: $first_log_line"

"$prefix/bin/ridgeline-config" check --encrypted "$shipped" > "$tmp/check.txt" ||
  { cat "$tmp/check.txt"; fail "ridgeline-config check failed on the shipped copy"; }
[ "$(grep -c -x '  reads every entry' "$tmp/check.txt")" = 2 ] ||
  { cat "$tmp/check.txt"; fail "a reader stopped on the shipped copy"; }
echo "check_install: $game_version installed at $prefix: levels 0-2 won, shipped copy read"
