# shellcheck shell=bash
# Shared by the whole-process benchmark scripts (bench/*/run-*.sh), which source it.

# The driver's script lines of a new player's first start: the terms accepted and every consent granted.
# Arg: the seconds to wait for the terms popup.
first_start_answers() {
  printf '%s\n' "wait ConfirmButton $1" 'tap ConfirmButton' 'wait ConsentAcceptAllButton 10' 'tap ConsentAcceptAllButton'
}

# The wall clock in milliseconds.
now_ms() { date +%s%3N; }

# The median of whole numbers (of an even count, the lower of the middle two).
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Milliseconds from just before COMMAND starts to the moment it reports a frame presented with its
# screen drawn ("drawn NAME at EPOCH_MS" on standard output: the game's --exit-when-drawn, the floor
# program); empty when it reported none within a minute.
time_to_drawn() {
  local t0 line
  t0=$(now_ms)
  line=$(timeout 60 "$@" 2>/dev/null | grep -m1 '^drawn ' || true)
  [ -n "$line" ] && echo $(( ${line##* } - t0 ))
}

# A scratch folder for the run, in $work, removed when the script exits.
make_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Runs the bash script SCRIPT on a display of its own (Xvfb, 600x900), leak reports off: a sanitizer
# build's game would print one at every exit.
in_xvfb() { ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 600x900x24' bash "$1"; }

# Fails with a clear message where the window benchmarks cannot run.
require_xvfb() {
  local tool
  for tool in xvfb-run Xvfb; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (scripts/install-deps)" >&2; exit 1; }
  done
}

# A returning player's data folder: today's puzzle on the device, the first start's questions (terms,
# consent) answered once through the driver, then FOUND_JSON as today's found words.
# Args: GAME DATA_DIR FOUND_JSON
returning_player_folder() {
  local game=$1 data=$2 found=$3 day
  day=$(date -u -d '-5 hours' +%F)
  mkdir -p "$data/selection-cache" "$data/puzzle-cache" "$data/found-words"
  echo "{\"Date\":\"$day\",\"PuzzleId\":\"bench\"}" > "$data/selection-cache/$day.json"
  echo '{"Id":"bench","CenterLetter":"a","OuterLetters":["t","p","n","l","e","c"],"ValidWords":["plan","clap","pant","tape","lane","plant","planet","placent"]}' > "$data/puzzle-cache/bench.json"
  { first_start_answers 30; printf '%s\n' 'wait KeyboardCenter 30' 'quit'; } |
    "$game" --headless --script - --data-dir "$data" >/dev/null 2>&1 || true
  echo "$found" > "$data/found-words/bench.json"
}
