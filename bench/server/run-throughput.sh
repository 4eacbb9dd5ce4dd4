#!/usr/bin/env bash
# Throughput of the two authorised GETs the game makes, /today/ and a puzzle, measured with wrk against
# tessary-server (its request log written to a file, as the game runs it) and against nginx serving the
# same JSON as static files over TLS with the same certificate (its access log to a file too), on this
# machine in the same run, at each number of connections: the median of ROUNDS alternating rounds.
# Prints both rates and their ratio (goal: at least 0.9). Then the latency of /today/ at a light load:
# alone, while IDLE idle TLS connections are held (goal: p99 under 50 ms) and during a sign-up flood
# from 15 clients (goal: p99 at most 5 ms); and the server's memory per idle TLS connection, held and
# after they close, beside nginx's.
# Its tools (wrk, nginx) are the benchmark's own packages (packages.list), installed when missing.
# usage: [ROUNDS=3] run-throughput.sh [TESSARY_SERVER] [SECONDS] [WRK_THREADS] [IDLE] [CONNECTIONS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../lib.sh
source "$root/bench/lib.sh"
"$root/scripts/install-deps" "$here/packages.list"
server=${1:-$root/build/Server/tessary-server}
seconds=${2:-10}
wrkThreads=${3:-4}
idle=${4:-1000}
shift $(( $# < 4 ? $# : 4 ))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(32 256)
rounds=${ROUNDS:-3}
holder=${HOLDER:-$root/build/bench/server/hold-connections}
[[ -x "$holder" ]] || { echo "$holder is missing (build the default preset)" >&2; exit 1; }
# The server, nginx and the held connections each need a file handle per connection.
ulimit -n "$(( $(ulimit -Hn) < 65536 ? $(ulimit -Hn) : 65536 ))" 2>/dev/null || true
domain=tessary.localhost
client=tessarylocaldev00client001

for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null 2>&1 || [[ -x /usr/sbin/$tool ]] || { echo "$tool is missing (scripts/install-deps)" >&2; exit 1; }
done
nginxBin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$server" serve --port 0 --data "$work/data" >"$work/server.out" 2>"$work/requests.log" &
serverPid=$!
pids+=($serverPid)
for _ in $(seq 1 300); do
  [[ -s "$work/server.out" ]] && break
  sleep 0.1
done
line=$(head -n 1 "$work/server.out")
[[ "$line" =~ ^listening\ on\ 127\.0\.0\.1:([0-9]+)\ ca=(.+)$ ]] || { echo "server did not start: $line" >&2; exit 1; }
port=${BASH_REMATCH[1]}
ca=${BASH_REMATCH[2]}

call() { # host path [curl args...]
  local host=$1 path=$2
  shift 2
  curl -sS --cacert "$ca" --connect-to "$host.$domain:443:127.0.0.1:$port" "$@" "https://$host.$domain$path"
}
field() { sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }
pool() { # operation json
  call userpool / -H 'Content-Type: application/x-amz-json-1.1' \
    -H "X-Amz-Target: AWSCognitoIdentityProviderService.$1" -d "$2"
}

identity=$(call identity /v1/anonymous -d '{}')
player=$(field playerId <<<"$identity")
access=$(field accessToken <<<"$identity")
pool SignUp "{\"ClientId\":\"$client\",\"Username\":\"$player\",\"Password\":\"benchmark1\"}" >/dev/null
session=$(pool InitiateAuth "{\"ClientId\":\"$client\",\"AuthFlow\":\"CUSTOM_AUTH\",\"AuthParameters\":{\"USERNAME\":\"$player\"}}" | field Session)
token=$(pool RespondToAuthChallenge "{\"ClientId\":\"$client\",\"ChallengeName\":\"CUSTOM_CHALLENGE\",\"Session\":\"$session\",\"ChallengeResponses\":{\"USERNAME\":\"$player\",\"ANSWER\":\"$access\"}}" | field IdToken)
[[ -n "$token" ]] || { echo "login failed" >&2; exit 1; }

mkdir -p "$work/www"
call selection /today/ -H "Authorization: Bearer $token" >"$work/www/today.json"
puzzleId=$(field PuzzleId <"$work/www/today.json")
call puzzle "/$puzzleId/" -H "Authorization: Bearer $token" >"$work/www/puzzle.json"
chmod -R a+rX "$work/www"

nginxPort=$((port + 1))
while (exec 3<>/dev/tcp/127.0.0.1/$nginxPort) 2>/dev/null; do nginxPort=$((nginxPort + 1)); done
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log $work/nginx-access.log;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  keepalive_requests 10000000;
  server {
    listen 127.0.0.1:$nginxPort ssl;
    ssl_certificate $work/data/tls/server.pem;
    ssl_certificate_key $work/data/tls/server-key.pem;
    root $work/www;
    default_type application/json;
    location = /today/ { try_files /today.json =404; }
    location = /$puzzleId/ { try_files /puzzle.json =404; }
  }
}
CONF
"$nginxBin" -c "$work/nginx.conf" -e "$work/nginx-error.log" 2>/dev/null &
nginxPid=$!
pids+=($nginxPid)
for _ in $(seq 1 100); do
  (exec 3<>/dev/tcp/127.0.0.1/$nginxPort) 2>/dev/null && break
  sleep 0.1
done
cmp -s "$work/www/today.json" <(curl -sSk "https://127.0.0.1:$nginxPort/today/") || { echo "nginx does not serve the JSON" >&2; exit 1; }

rate() { # port host path connections
  wrk -t"$wrkThreads" -c"$4" -d"${seconds}s" -H "Authorization: Bearer $token" -H "Host: $2.$domain" \
    "https://127.0.0.1:$1$3" | tee -a "$work/wrk.log" | awk '/Requests\/sec/ {print $2}'
}
p99() { # label: /today/ at 8 connections, its 99th percentile
  wrk -t2 -c8 -d"${seconds}s" --latency -H "Authorization: Bearer $token" -H "Host: selection.$domain" \
    "https://127.0.0.1:$port/today/" | tee -a "$work/wrk.log" | awk -v label="$1" '$1 == "99%" {print label ": p99 " $2}'
}

echo "wrk: $wrkThreads threads, ${seconds}s each, median of $rounds alternating rounds; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-10s %6s %16s %16s %8s\n' endpoint conns tessary-server nginx ratio
for connections in "${counts[@]}"; do
  for endpoint in today puzzle; do
    path=/today/
    host=selection
    if [[ $endpoint == puzzle ]]; then path=/$puzzleId/; host=puzzle; fi
    ours=()
    theirs=()
    for round in $(seq 1 "$rounds"); do
      # Who goes first alternates, so a machine growing busier or quieter favours neither.
      if (( round % 2 )); then
        ours+=("$(rate "$port" "$host" "$path" "$connections")")
        theirs+=("$(rate "$nginxPort" "$host" "$path" "$connections")")
      else
        theirs+=("$(rate "$nginxPort" "$host" "$path" "$connections")")
        ours+=("$(rate "$port" "$host" "$path" "$connections")")
      fi
    done
    a=$(median "${ours[@]}")
    b=$(median "${theirs[@]}")
    printf '%-10s %6s %16s %16s %8s\n' "$endpoint" "$connections" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}')"
  done
done

echo "latency of /today/, 8 connections:"
p99 "no idle connections"

# A sign-up flood: 15 clients, each sign-up a new user whose password is hashed.
cat >"$work/signup.lua" <<LUA
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end
function init(args)
  counter = 0
end
function request()
  counter = counter + 1
  local body = '{"ClientId":"$client","Username":"flood-' .. id .. '-' .. counter .. '","Password":"benchmark1"}'
  return wrk.format("POST", "/", {["Content-Type"] = "application/x-amz-json-1.1",
    ["X-Amz-Target"] = "AWSCognitoIdentityProviderService.SignUp"}, body)
end
LUA
wrk -t3 -c15 -d"$((seconds + 4))s" -s "$work/signup.lua" -H "Host: userpool.$domain" "https://127.0.0.1:$port/" \
  >"$work/flood.log" 2>&1 &
flood=$!
sleep 2
p99 "during a sign-up flood from 15 clients"
wait "$flood" || true
echo "sign-ups during the flood: $(awk '/Requests\/sec/ {print $2}' "$work/flood.log")/s"

rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; } # KiB
nginxRss() { local total=0 p; for p in $nginxPid $(pgrep -P "$nginxPid"); do total=$((total + $(rss "$p"))); done; echo "$total"; }
hold() { # port label
  "$holder" "$1" "$ca" "selection.$domain" "$idle" $((seconds + 30)) >"$work/holder.out" &
  holderPid=$!
  for _ in $(seq 1 600); do
    grep -q holding "$work/holder.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q holding "$work/holder.out" || { echo "could not hold $idle connections on $2" >&2; exit 1; }
}
serverBefore=$(rss "$serverPid")
hold "$port" tessary-server
p99 "$idle idle connections held"
serverHeld=$(rss "$serverPid")
kill "$holderPid"; wait "$holderPid" 2>/dev/null || true
sleep 2
serverAfter=$(rss "$serverPid")
nginxBefore=$(nginxRss)
hold "$nginxPort" nginx
sleep 1
nginxHeld=$(nginxRss)
kill "$holderPid"; wait "$holderPid" 2>/dev/null || true
sleep 2
nginxAfter=$(nginxRss)
perConnection() { awk -v a="$1" -v b="$2" -v n="$idle" 'BEGIN {printf "%.1f", (b - a) / n}'; }
echo "memory per idle TLS connection ($idle held): tessary-server $(perConnection "$serverBefore" "$serverHeld") KiB," \
  "nginx $(perConnection "$nginxBefore" "$nginxHeld") KiB"
echo "after they closed: tessary-server $((serverAfter - serverBefore)) KiB above its start, nginx $((nginxAfter - nginxBefore)) KiB"
echo "request log: $(wc -l <"$work/requests.log") lines in a file"
grep -h "Non-2xx\|Socket errors" "$work/wrk.log" "$work/flood.log" || true
