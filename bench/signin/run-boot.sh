#!/usr/bin/env bash
# Whole-process boot of the real game on its embedded local backend, headless through the driver:
#   first:     a new player on a fresh data folder (backend keys made, terms and consent answered by
#              script, registration, sign-in, selection and puzzle downloaded) to a loaded puzzle;
#   returning: the same player's next start the same day (everything from the cache).
# Usage: bench/signin/run-boot.sh [TESSARY] [RUNS]. Prints the median and the range of each, in ms.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
tessary=${1:-build/App/tessary}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first_script=$work/first.txt
returning_script=$work/returning.txt
# The driver's "wait" returns as soon as the element shows; the boot's end is polled with short advances.
{
  first_start_answers 10
  echo "advance 2"
  echo "quit"
} >"$first_script"
{
  echo "advance 2"
  echo "quit"
} >"$returning_script"

run_one() { # script data-dir -> elapsed ms; fails unless the boot completed without a service error
  local start end log=$work/log.txt
  start=$(now_ms)
  "$tessary" --headless --data-dir "$2" --script "$1" >/dev/null 2>"$log"
  end=$(now_ms)
  grep -qx "boot completed" "$log" || { echo "boot did not complete:" >&2; tail -5 "$log" >&2; exit 1; }
  ! grep -q "exception raised initializing service." "$log" || { echo "a service failed:" >&2; grep -A2 "exception raised" "$log" >&2; exit 1; }
  [ -n "$(ls "$2/puzzle-cache" 2>/dev/null)" ] || { echo "no puzzle in the cache" >&2; exit 1; }
  echo $((end - start))
}
summary() { # name values...
  local name=$1 sorted; shift
  mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
  printf '%-10s median %5d ms  (min %d, max %d, %d runs)\n' "$name" "$(median "$@")" "${sorted[0]}" "${sorted[-1]}" "$#"
}

first=() returning=()
for i in $(seq "$runs"); do
  data=$work/data-$i
  first+=("$(run_one "$first_script" "$data")")
  returning+=("$(run_one "$returning_script" "$data")")
done
summary first "${first[@]}"
summary returning "${returning[@]}"
