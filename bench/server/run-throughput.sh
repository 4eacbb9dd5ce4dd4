#!/usr/bin/env bash
# Throughput of the two authorised GETs the game makes, /today/ and a puzzle, measured with wrk against
# tessary-server and against nginx serving the same JSON as static files over TLS with the same
# certificate, on this machine in the same run, at each number of connections. Prints both rates and
# their ratio (goal: at least 0.9). Then the latency of /today/ at a light load, alone and while IDLE
# idle TLS connections are held (goal: p99 under 50 ms).
# usage: [ROUNDS=3] run-throughput.sh [TESSARY_SERVER] [SECONDS] [WRK_THREADS] [IDLE] [CONNECTIONS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$root/build/Server/tessary-server}
seconds=${2:-10}
wrkThreads=${3:-4}
idle=${4:-1000}
shift $(( $# < 4 ? $# : 4 ))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(32 256)
rounds=${ROUNDS:-3}
holder=${HOLDER:-$(dirname "$server")/../bench/server/hold-connections}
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

"$server" serve --port 0 --data "$work/data" >"$work/server.out" 2>/dev/null &
pids+=($!)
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
  access_log off;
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
pids+=($!)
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

echo "wrk: $wrkThreads threads, ${seconds}s each, best of $rounds rounds; $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-10s %6s %16s %16s %8s\n' endpoint conns tessary-server nginx ratio
for connections in "${counts[@]}"; do
  for endpoint in today puzzle; do
    path=/today/
    host=selection
    if [[ $endpoint == puzzle ]]; then path=/$puzzleId/; host=puzzle; fi
    # Alternating rounds, best of each: a busy machine slows a round, never speeds one up.
    ours=0
    theirs=0
    for _ in $(seq 1 "$rounds"); do
      ours=$(awk -v a="$ours" -v b="$(rate "$port" "$host" "$path" "$connections")" 'BEGIN {print (b > a ? b : a)}')
      theirs=$(awk -v a="$theirs" -v b="$(rate "$nginxPort" "$host" "$path" "$connections")" 'BEGIN {print (b > a ? b : a)}')
    done
    printf '%-10s %6s %16s %16s %8s\n' "$endpoint" "$connections" "$ours" "$theirs" \
      "$(awk -v a="$ours" -v b="$theirs" 'BEGIN {printf "%.2f", a / b}')"
  done
done

echo "latency of /today/, 8 connections:"
p99 "no idle connections"
"$holder" "$port" "$ca" "selection.$domain" "$idle" $((seconds + 30)) >"$work/holder.out" &
pids+=($!)
for _ in $(seq 1 600); do
  grep -q holding "$work/holder.out" 2>/dev/null && break
  sleep 0.1
done
grep -q holding "$work/holder.out" || { echo "could not hold $idle connections" >&2; exit 1; }
p99 "$idle idle connections held"
grep -h "Non-2xx\|Socket errors" "$work/wrk.log" || true
