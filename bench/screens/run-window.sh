#!/usr/bin/env bash
# What a player feels of the game in its real window, under Xvfb: a returning player's start to the
# main screen drawn (the first present with it fully faded in; median of seven starts, each beside a
# start of the SDL floor), and the CPU the window takes while the main screen sits
# idle and its peak resident memory, beside an SDL window that only polls its events, both measured
# over the same seconds.
# usage: [FOUND='["plan"]'] run-window.sh [BUILD_DIR] [IDLE_SECONDS]
# FOUND: the words found before the start (a JSON array); with some the welcome-back popup is on screen
# while idle, with [] the bare main screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/bench/lib.sh"
build=${1:-$root/build}
seconds=${2:-5}
game=$build/App/tessary
reference=$build/bench/screens/idle_window
floor=$build/bench/screens/floor_window
require_xvfb

make_work_dir

data=$work/data
returning_player_folder "$game" "$data" "${FOUND:-[\"plan\",\"clap\",\"plant\"]}"

hz=$(getconf CLK_TCK)

cat > "$work/inside.sh" <<INSIDE
set -euo pipefail
source "$root/bench/lib.sh"
starts=(); floors=()
for i in 1 2 3 4 5 6 7; do
  floors+=(\$(time_to_drawn "$floor"))
  starts+=(\$(time_to_drawn "$game" --data-dir "$data" --exit-when-drawn KeyboardCenter))
done
median "\${floors[@]}" > "$work/floor.txt"
median "\${starts[@]}" > "$work/start.txt"

"$game" --data-dir "$data" >/dev/null 2>&1 &
gamePid=\$!
"$reference" 600 >/dev/null 2>&1 &
refPid=\$!
sleep 3 # boot, the greeting's fade-in: then nothing moves
g0=\$(awk '{print \$14 + \$15}' /proc/\$gamePid/stat); r0=\$(awk '{print \$14 + \$15}' /proc/\$refPid/stat)
sleep $seconds
g1=\$(awk '{print \$14 + \$15}' /proc/\$gamePid/stat); r1=\$(awk '{print \$14 + \$15}' /proc/\$refPid/stat)
# Peak resident memory so far (kB), the embedded backend's included.
awk '/VmHWM/ {print \$2}' /proc/\$gamePid/status > "$work/rss.txt"; awk '/VmHWM/ {print \$2}' /proc/\$refPid/status >> "$work/rss.txt"
kill \$gamePid \$refPid 2>/dev/null || true
wait 2>/dev/null || true
echo "\$((g1 - g0)) \$((r1 - r0))" > "$work/idle.txt"
INSIDE
in_xvfb "$work/inside.sh"

read -r gameTicks refTicks < "$work/idle.txt"
echo "returning player's start to the main screen drawn (median of 7): $(cat "$work/start.txt") ms; SDL floor (a window, a renderer, DejaVu, one text, one present): $(cat "$work/floor.txt") ms"
awk -v g="$gameTicks" -v r="$refTicks" -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "idle CPU over %d s: game window %.1f %%, SDL window that only polls %.1f %%\n", s, 100 * g / hz / s, 100 * r / hz / s }'
{ read -r gameRss; read -r refRss; } < "$work/rss.txt"
echo "peak RSS: game window $((gameRss / 1024)) MiB, SDL window that only polls $((refRss / 1024)) MiB"
