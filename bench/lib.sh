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
