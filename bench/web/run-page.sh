#!/usr/bin/env bash
# The browser build as a player meets it, in headless Chromium against tessary-server --web: from the
# start of the page's navigation to the terms popup, and to the main screen once the terms and consent
# are answered (a new player each run: a fresh browser profile; median of RUNS), and the sizes the page
# downloads, as built and gzipped. Skipped with a message where the web build or Chromium is missing.
# usage: [RUNS=5] run-page.sh [BUILD_DIR] [WEB_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
web=${2:-$root/build-web/web}
runs=${RUNS:-5}
if [ ! -f "$web/index.html" ]; then
  echo "run-page.sh: no browser build in $web (make web); skipped"
  exit 0
fi
for f in index.wasm index.data index.js index.html; do
  printf '%-11s %9d bytes, gzipped %9d\n' "$f" "$(stat -c %s "$web/$f")" "$(gzip -9c "$web/$f" | wc -c)"
done
set +e
/usr/bin/python3 "$root/tests/web/browser_test.py" "$build/Server/tessary-server" "$web" --bench "$runs"
status=$?
set -e
[ "$status" -eq 77 ] && exit 0
exit "$status"
