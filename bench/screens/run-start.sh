#!/usr/bin/env bash
# What a player waits for at the start, in the real window under Xvfb, beside the SDL floor measured in
# the same run: the time from the start of the process to the first present with the screen fully drawn
# (no fade left on it). A new player (an empty data folder: the embedded backend makes its CA and
# signing keys) waits for the terms popup; a returning player (today's puzzle on the device) for the
# main screen; and the returning player again with the window drawn through a renderer
# (SDL_RENDER_DRIVER=opengl), the path the window took before it painted its own surface. Runs are
# interleaved, floor, new, returning, returning through the renderer, floor, ...; medians.
# usage: run-start.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/lib.sh"
build=${1:-$root/build}
runs=${2:-7}
game=$build/App/tessary
floor=$build/bench/screens/floor_window
require_xvfb

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

data=$work/returning
returning_player_folder "$game" "$data" '[]'

cat > "$work/inside.sh" <<INSIDE
set -euo pipefail
source "$root/bench/lib.sh"
for i in \$(seq 1 $runs); do
  time_to_drawn "$floor" >> "$work/floor.txt"
  fresh=\$(mktemp -d "$work/new.XXXX")
  time_to_drawn "$game" --data-dir "\$fresh" --exit-when-drawn ConfirmButton >> "$work/new.txt"
  rm -rf "\$fresh"
  time_to_drawn "$game" --data-dir "$data" --exit-when-drawn KeyboardCenter >> "$work/returning.txt"
  time_to_drawn env SDL_RENDER_DRIVER=opengl "$game" --data-dir "$data" --exit-when-drawn KeyboardCenter >> "$work/renderer.txt"
done
INSIDE
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 600x900x24' bash "$work/inside.sh"

report() { # label file floor-median
  local values; values=$(grep -c . "$2" || true)
  local m; m=$(median $(cat "$2"))
  local lo hi; lo=$(sort -n "$2" | head -1); hi=$(sort -n "$2" | tail -1)
  echo "$1: median $m ms ($lo-$hi, $values runs), floor + $(( m - $3 )) ms"
}
floorMedian=$(median $(cat "$work/floor.txt"))
echo "SDL floor (390x844 window, renderer, DejaVu, one text, one present): median $floorMedian ms ($(sort -n "$work/floor.txt" | head -1)-$(sort -n "$work/floor.txt" | tail -1))"
report "new player: start to the terms popup drawn" "$work/new.txt" "$floorMedian"
report "returning player: start to the main screen drawn" "$work/returning.txt" "$floorMedian"
report "returning player, window through a renderer (SDL_RENDER_DRIVER=opengl)" "$work/renderer.txt" "$floorMedian"
