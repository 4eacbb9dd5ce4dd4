#!/usr/bin/env bash
# Runs the AWS SDK for JavaScript user-pool client (from npm, pinned by package-lock.json) against a
# freshly started tessary-server. Exit 77 (skipped) only when npm is not installed at all.
# usage: run-conformance.sh TESSARY_SERVER WORK_DIR
set -euo pipefail
server=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v npm >/dev/null 2>&1; then
  echo "npm not found: skipping the user-pool conformance test"
  exit 77
fi

mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/conformance.mjs" "$work/"
stamp="$work/node_modules/.installed-lock"
if ! cmp -s "$here/package-lock.json" "$stamp"; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$stamp"
fi

data="$work/data"
# The last run's listening line must not be read as this one's before the new server writes its own.
rm -rf "$data" "$work/server.out"
"$server" serve --port 0 --data "$data" >"$work/server.out" 2>"$work/server.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

line=""
# No wall-clock bound of our own: the test's timeout stops a server that never speaks.
while true; do
  line=$(head -n 1 "$work/server.out" 2>/dev/null || true)
  [[ -n "$line" ]] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/server.log" >&2; echo "tessary-server exited early" >&2; exit 1; }
  sleep 0.1
done
if [[ ! "$line" =~ ^listening\ on\ 127\.0\.0\.1:([0-9]+)\ ca=(.+)$ ]]; then
  echo "unexpected first line from tessary-server: '$line'" >&2
  exit 1
fi

# The SDK must never look for cloud credentials (no metadata service here).
export AWS_EC2_METADATA_DISABLED=true
status=0
BACKEND_PORT=${BASH_REMATCH[1]} BACKEND_CA=${BASH_REMATCH[2]} BACKEND_DOMAIN=tessary.localhost \
BACKEND_CLIENT_ID=tessarylocaldev00client001 node "$work/conformance.mjs" || status=$?
kill -TERM "$pid"
wait "$pid"
trap - EXIT
exit $status
