#!/usr/bin/env bash
# The library server under load on this machine's loopback, beside nginx as
# a peer in the same run (figures in server/README.md):
#  1. downloads of the packed collection (SONGS_IN_ZIP generated songs) by
#     wrk at 100 and at 1000 connections, from the server and from nginx
#     serving the same file: requests/s, p50 and p99;
#  2. small replies (the stamp) on kept-alive connections: one connection,
#     and 100; nginx serving a file of the same size beside it;
#  3. a normal request while 500 slow clients send their headers a byte a
#     second;
#  4. likes: CLIENTS concurrent clients (200), each like on a new connection
#     (as separate phones send them), for SECONDS (20): SQLite, then
#     PostgreSQL (a server of its own, started by tests/server/with_postgres.sh)
#     with one server process and with three behind haproxy; the lost likes
#     (counts against acknowledgements) must be 0
#     (NO_LIKES=1 leaves this part out);
#  5. with `layers` as the first argument, only the two candidate HTTP
#     layers (Boost.Beast, libmicrohttpd) as the smallest servers, on the
#     same loads: how the layer was chosen.
# The servers run with their defaults and the like limit off, since every
# client comes from 127.0.0.1. Build first (RelWithDebInfo):
#   cmake --build build -j4 --target maqamkeys-server server_like_load http_layer_probe
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
clients=${CLIENTS:-200}
seconds=${SECONDS_RUN:-20}
wrk_seconds=${WRK_SECONDS:-10}
songs=${SONGS:-100}
zip_songs=${SONGS_IN_ZIP:-300}
server=$build/server/maqamkeys-server
load=$build/bench/server/server_like_load
probe=$build/bench/server/http_layer_probe
work=$(mktemp -d "${TMPDIR:-/tmp}/mk-bench.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -f "$work/nginx/pid" ] && kill "$(cat "$work/nginx/pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 20000 2>/dev/null || true

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Starts a server on a free port with data in $work/$1 (more settings
# after); sets $url and $port and adds its pid to $pids.
start_server() {
  local data=$work/$1
  shift
  rm -f "$work/port"
  printf '[server]\n' >"$work/none.ini"
  "$server" serve --config "$work/none.ini" --data "$data" --port 0 --port-file "$work/port" \
    --likes-per-minute 0 --uploads-per-hour 0 "$@" >/dev/null 2>>"$work/server.log" &
  pids+=($!)
  for _ in $(seq 500); do [ -f "$work/port" ] && break; sleep 0.02; done
  port=$(cat "$work/port")
  url="http://127.0.0.1:$port"
}
stop_servers() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  pids=()
}

# wrk's requests/s and latency percentiles on one line.
measure() {
  local label=$1
  shift
  # A 10 s timeout: wrk's own 2 s would leave the slowest replies out of
  # the percentiles (it counts them as timeouts instead).
  wrk --latency --timeout 10s "$@" 2>&1 | awk -v l="$label" '
    /Requests\/sec/ {rps=$2} /Transfer\/sec/ {tr=$2}
    /^ +50%/ {p50=$2} /^ +99%/ {p99=$2}
    /Socket errors/ {err=$0}
    END {printf "  %-40s %10s req/s  p50 %8s  p99 %8s  %s %s\n", l, rps, p50, p99, tr, err}'
}

start_nginx() {
  mkdir -p "$work/nginx"
  chmod 711 "$work"
  chmod -R a+rX "$work/www"
  nginx_port=$(free_port)
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 4;
pid $work/nginx/pid;
error_log $work/nginx/error.log;
worker_rlimit_nofile 20000;
events { worker_connections 4096; }
http {
  # One line per request, as the server logs.
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  keepalive_requests 1000;
  server { listen 127.0.0.1:$nginx_port backlog=1024; root $work/www; merge_slashes on; }
}
CONF
  nginx -c "$work/nginx/nginx.conf" -p "$work/nginx"
}

if [ "${1:-}" = "layers" ]; then
  echo "HTTP layers, each as the smallest server: 4 threads, a 700000-byte body; $(nproc) cores"
  for layer in beast mhd; do
    p=$(free_port)
    "$probe" "$layer" "$p" 700000 4 &
    pids+=($!)
    sleep 0.5
    echo "$layer:"
    measure "small reply, 1 kept-alive connection" -t1 -c1 -d"$wrk_seconds"s "http://127.0.0.1:$p/small"
    measure "small reply, 100 connections" -t2 -c100 -d"$wrk_seconds"s "http://127.0.0.1:$p/small"
    measure "700 KB body, 100 connections" -t4 -c100 -d"$wrk_seconds"s "http://127.0.0.1:$p/big"
    echo "  500 slow clients: $("$load" slow 127.0.0.1 "$p" 500 "$wrk_seconds" /small)"
    stop_servers
  done
  exit 0
fi

if [ "${1:-}" = "--postgresql-part" ]; then
  start_server pg1 --database "$MK_TEST_DATABASE_URL"
  echo "postgresql, 1 process: $("$load" likes "$url" "$clients" "$seconds" "$songs")"
  stop_servers
  # Three processes behind haproxy, on a database of their own.
  base=${MK_TEST_DATABASE_URL%/*}
  psql "$MK_TEST_DATABASE_URL" -qc "CREATE DATABASE mk_bench3" >/dev/null
  backends=()
  for n in 1 2 3; do
    start_server pg3 --database "$base/mk_bench3" --trusted-proxies 127.0.0.1
    backends+=("$port")
  done
  hp=$(free_port)
  {
    printf 'global\n  maxconn 8000\ndefaults\n  mode http\n  timeout connect 2s\n  timeout client 20s\n'
    printf '  timeout server 20s\n  retries 3\n  option redispatch\n  option forwardfor\n'
    printf 'frontend app\n  bind 127.0.0.1:%s\n  default_backend servers\n' "$hp"
    printf 'backend servers\n  balance roundrobin\n'
    for b in "${backends[@]}"; do printf '  server s%s 127.0.0.1:%s\n' "$b" "$b"; done
  } >"$work/haproxy.cfg"
  haproxy -db -f "$work/haproxy.cfg" >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
  echo "postgresql, 3 processes behind haproxy: $("$load" likes "http://127.0.0.1:$hp" "$clients" "$seconds" "$songs")"
  stop_servers
  exit 0
fi

echo "settings: $(nproc) cores, $(uname -m), build $(grep -m1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2)," \
  "server defaults (16 request threads, $(nproc | awk '{print ($1<8)?$1:8}') event loops), nginx 4 workers," \
  "wrk ${wrk_seconds} s a load"

"$load" collection "$work/collection.zip" "$zip_songs"
start_server dl
"$server" import-collection "$work/collection.zip" --config "$work/none.ini" --data "$work/dl" >/dev/null 2>&1
mkdir -p "$work/www/quvinet"
curl -s -o "$work/www/quvinet/update102.zip" "$url//quvinet//update102.zip"
curl -s -o "$work/www/quvinet/lastmm.php" "$url/quvinet/lastmm.php"
size=$(stat -c %s "$work/www/quvinet/update102.zip")
start_nginx
echo "1. downloads of the collection ($zip_songs songs, $size bytes):"
for c in 100 1000; do
  measure "maqamkeys-server, $c connections" -t4 -c"$c" -d"$wrk_seconds"s "$url//quvinet//update102.zip"
  measure "nginx (peer), $c connections" -t4 -c"$c" -d"$wrk_seconds"s "http://127.0.0.1:$nginx_port//quvinet//update102.zip"
done
echo "2. small replies (the stamp, $(stat -c %s "$work/www/quvinet/lastmm.php") bytes) on kept-alive connections:"
for c in 1 100; do
  t=$((c < 4 ? c : 4))
  measure "maqamkeys-server, $c connections" -t"$t" -c"$c" -d"$wrk_seconds"s "$url/quvinet/lastmm.php"
  measure "nginx (peer), $c connections" -t"$t" -c"$c" -d"$wrk_seconds"s "http://127.0.0.1:$nginx_port/quvinet/lastmm.php"
done
echo "3. 500 slow clients, a normal request every 10 ms on a new connection:"
echo "  maqamkeys-server: $("$load" slow 127.0.0.1 "$port" 500 "$wrk_seconds" /quvinet/lastmm.php)"
echo "  nginx (peer): $("$load" slow 127.0.0.1 "$nginx_port" 500 "$wrk_seconds" /quvinet/lastmm.php)"
stop_servers
kill "$(cat "$work/nginx/pid")"
rm -f "$work/nginx/pid"

[ "${NO_LIKES:-}" = 1 ] && exit 0
echo "4. likes: $clients clients, ${seconds} s, songs 1 to $songs, a new connection per like:"
start_server sqlite
echo "sqlite, 1 process: $("$load" likes "$url" "$clients" "$seconds" "$songs")"
stop_servers
bash tests/server/with_postgres.sh bash "$0" --postgresql-part
