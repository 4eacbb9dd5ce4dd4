#!/usr/bin/env bash
# tessary-server as a program: options, the listening line, the fixed clock, SIGTERM, reuse of its CA.
# usage: program-test.sh TESSARY_SERVER WORK_DIR
set -euo pipefail
server=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

start() { # out-file, options...
  local out=$1
  shift
  "$server" serve --port 0 --data "$work/data" "$@" >"$out" 2>"$work/server.log" &
  pid=$!
  # No wall-clock bound of our own: a sanitizer build on a busy machine may take long to make its keys;
  # the test's timeout stops a server that never speaks.
  while true; do
    [[ -s "$out" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "server exited: $(cat "$work/server.log")"
    sleep 0.1
  done
  [[ "$(head -n 1 "$out")" =~ ^listening\ on\ 127\.0\.0\.1:([0-9]+)\ ca=(.+)$ ]] || fail "first line: $(head -n 1 "$out")"
  port=${BASH_REMATCH[1]}
  ca=${BASH_REMATCH[2]}
}
call() { # host path [curl args]
  local host=$1 path=$2
  shift 2
  curl -sS --cacert "$ca" --connect-to "$host.tessary.localhost:443:127.0.0.1:$port" "$@" "https://$host.tessary.localhost$path"
}
stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "exit status $? after SIGTERM"
}

status=0
"$server" serve --no-such-option >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "unknown option gave $status"
status=0
"$server" serve --clock yesterday >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "bad clock gave $status"
# Outside years 0001 to 9999 the clock is refused, never wrapped.
for outside in 0001-01-01T04:59:59Z 9999-12-31T23:59:59-00:01 10000-01-01T00:00:00Z 0000-06-01T00:00:00Z; do
  status=0
  "$server" serve --clock "$outside" >/dev/null 2>&1 || status=$?
  [[ $status -eq 2 ]] || fail "clock $outside gave $status"
done

# The clock runs on from its start: leave a margin before 05:00 for a slow machine.
start "$work/first.out" --clock 2024-03-10T04:58:00Z --admin
clock=$(call admin /clock)
[[ "$clock" == *'"gameDay":"2024-03-09"'* ]] || fail "fixed clock: $clock"
[[ "$(call selection /today/ -o /dev/null -w '%{http_code}')" == 401 ]] || fail "today without a token"
first=$(sha256sum "$ca")
stop
grep -q "^GET admin.tessary.localhost /clock 200 " "$work/server.log" || fail "request log: $(cat "$work/server.log")"

# The last hour of the year 9999 is kept exactly (the clock runs on from its start: an hour's margin).
start "$work/last.out" --clock 9999-12-31T23:00:00Z --admin
clock=$(call admin /clock)
[[ "$clock" == *'"now":"9999-12-31T23:'* && "$clock" == *'"gameDay":"9999-12-31"'* ]] || fail "last clock: $clock"
stop

# Without --admin there is no admin host; the CA of the first start is reused.
start "$work/second.out"
[[ "$(call admin /clock -o /dev/null -w '%{http_code}')" == 404 ]] || fail "admin host without --admin"
[[ "$(sha256sum "$ca")" == "$first" ]] || fail "CA made anew"
stop
# plan: one line a day, then the summary; a missing scowl package is named, and fails with 1.
"$server" plan --days 3 --from 2024-03-10 >"$work/plan.out" 2>"$work/plan.err" || fail "plan: $(cat "$work/plan.err")"
[[ "$(grep -c '^2024-03-1[012]  [0-9a-f]\{24\}  [a-z]  [a-z]\{6\}  words [0-9]*  pangrams [1-9]' "$work/plan.out")" == 3 ]] ||
  fail "plan lines: $(cat "$work/plan.out")"
grep -q '^cycle: [0-9]* letter sets' "$work/plan.out" || fail "plan summary: $(cat "$work/plan.out")"
grep -q '^rare answers: Zipf < 2.0 [0-9.]* %, < 2.5 [0-9.]* %' "$work/plan.out" || fail "plan measures: $(cat "$work/plan.out")"
grep -q '^near repeats (two days within 7 sharing six letters): 0' "$work/plan.out" || fail "plan near repeats: $(cat "$work/plan.out")"
status=0
"$server" plan --days 3 --frequencies "$work/no-counts.json" >/dev/null 2>"$work/plan.err" || status=$?
[[ $status -eq 1 ]] && grep -q "no-counts.json" "$work/plan.err" || fail "missing frequencies gave $status: $(cat "$work/plan.err")"
status=0
"$server" plan --days 3 --scowl "$work/no-scowl" >/dev/null 2>"$work/plan.err" || status=$?
[[ $status -eq 1 ]] && grep -q "package scowl" "$work/plan.err" || fail "missing scowl gave $status: $(cat "$work/plan.err")"
status=0
"$server" plan --days 0 >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "plan --days 0 gave $status"
echo "program test passed"
