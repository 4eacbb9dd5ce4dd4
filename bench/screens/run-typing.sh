#!/usr/bin/env bash
# What a frame costs while a player types, in the real window under Xvfb: a returning player's main
# screen takes letters and erasures at 20 keys/s (xdotool), and the game records every presented frame
# (--frame-stats). Beside it, in the same X server, the SDL floor repaints its whole window at the same
# pace. Reported per painted frame while typing: median, p99 and max work, frames over 16 ms, the share
# of the game painted. The game runs twice a round: as it draws (its window's surface, the changed
# rectangles pushed) and through a renderer (SDL_RENDER_DRIVER=opengl: the kept frame copied whole and
# the whole window presented). Rounds alternate floor, game, game through the renderer; the figures are
# over all rounds' frames.
# usage: run-typing.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/lib.sh"
build=${1:-$root/build}
rounds=${2:-3}
seconds=${3:-10}
game=$build/App/tessary
floor=$build/bench/screens/floor_window
require_xvfb
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

data=$work/returning
returning_player_folder "$game" "$data" '[]'
keys=$(( seconds * 20 ))

cat > "$work/inside.sh" <<INSIDE
set -euo pipefail
source "$root/bench/lib.sh"
# A word of the day's letters typed and erased again, over and over: KEYS key presses.
typing() {
  local seq=() i=0
  while [ \${#seq[@]} -lt $keys ]; do
    seq+=(p l a n BackSpace BackSpace BackSpace BackSpace)
  done
  xdotool key --delay 50 "\${seq[@]:0:$keys}"
}
# Args: series name, then the environment of the game (none or NAME=VALUE).
type_into_game() {
  local series=\$1; shift
  env "\$@" "$game" --data-dir "$data" --frame-stats "$work/frames" >/dev/null 2>&1 &
  pid=\$!
  wid=
  for _ in \$(seq 1 100); do
    wid=\$(xdotool search --name '^Tessary\$' 2>/dev/null | head -1 || true)
    [ -n "\$wid" ] && break
    sleep 0.1
  done
  [ -n "\$wid" ] || { echo "no game window" >&2; kill \$pid; exit 1; }
  sleep 3 # the boot and its fades
  xdotool windowfocus --sync "\$wid" 2>/dev/null || true
  from=\$(now_ms)
  typing
  to=\$(now_ms)
  kill -TERM \$pid
  wait \$pid || true
  # The frames presented while the keys came, a frame's length after the last one included.
  awk -v from="\$from" -v to="\$to" '\$1 >= from && \$1 <= to + 50 { print \$2, \$3 }' "$work/frames" >> "$work/\$series.txt"
}
for round in \$(seq 1 $rounds); do
  "$floor" --repaint $keys | sed -n 's/^frame //p' >> "$work/floor.txt"
  type_into_game game
  type_into_game renderer SDL_RENDER_DRIVER=opengl
done
INSIDE
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 600x900x24' bash "$work/inside.sh"

# Args: label file (work ms in column 1, painted share in column 2 where present)
summary() {
  sort -g -k1,1 "$2" | awk -v label="$1" '
    { w[NR] = $1; if ($1 > 16) over++; if (NF > 1) { share += $2; shared++ } }
    END {
      if (NR == 0) { print label ": no frames"; exit }
      p99 = int(NR * 0.99); if (p99 < 1) p99 = 1
      printf "%s: %d frames, median %.2f ms, p99 %.2f ms, max %.2f ms, %d over 16 ms", label, NR,
             w[int((NR + 1) / 2)], w[p99], w[NR], over
      if (shared) printf ", %.1f %% of the game painted a frame", 100 * share / shared
      printf "\n"
    }'
}
summary "SDL floor, whole-window repaint (clear, one text, present) at 20 a second" "$work/floor.txt"
summary "Tessary, a frame while typing at 20 keys/s" "$work/game.txt"
summary "Tessary through a renderer (SDL_RENDER_DRIVER=opengl), the same typing" "$work/renderer.txt"
