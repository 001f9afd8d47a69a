#!/usr/bin/env bash
# The library server under load, on this machine's loopback:
#  1. CLIENTS concurrent clients (200) like songs for SECONDS (30) on SQLite,
#     then on PostgreSQL (a server of its own, started by
#     tests/server/with_postgres.sh): likes per second, p50 and p99 reply
#     time, and the lost likes (must be 0);
#  2. downloads of the packed collection (SONGS_IN_ZIP generated songs) by
#     100 concurrent connections with wrk, and, when nginx is installed, the
#     same file served by nginx in the same run as a peer.
# The server runs with its defaults (64 threads) and the like limit off,
# since every client comes from 127.0.0.1. Build first (RelWithDebInfo):
#   cmake --build build -j6 --target maqamkeys-server server_like_load
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
clients=${CLIENTS:-200}
seconds=${SECONDS_RUN:-30}
songs=${SONGS:-100}
zip_songs=${SONGS_IN_ZIP:-300}
threads=${THREADS:-64}
server=$build/server/maqamkeys-server
load=$build/bench/server/server_like_load
work=$(mktemp -d "${TMPDIR:-/tmp}/mk-bench.XXXXXX")
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server on a free port with data in $work/$1; more settings after.
start_server() {
  local data=$work/$1
  shift
  rm -f "$work/port"
  printf '[server]\n' >"$work/none.ini"
  "$server" serve --config "$work/none.ini" --data "$data" --port 0 --port-file "$work/port" \
    --likes-per-minute 0 --uploads-per-hour 0 --threads "$threads" "$@" >/dev/null 2>"$work/server.log" &
  pid=$!
  for _ in $(seq 500); do [ -f "$work/port" ] && break; sleep 0.02; done
  url="http://127.0.0.1:$(cat "$work/port")"
}
stop_server() {
  kill "$pid" && wait "$pid" 2>/dev/null || true
  pid=""
}

if [ "${1:-}" = "--postgresql-part" ]; then
  start_server pg --database "$MK_TEST_DATABASE_URL"
  echo "postgresql: $("$load" likes "$url" "$clients" "$seconds" "$songs")"
  stop_server
  exit 0
fi

echo "settings: $clients clients, ${seconds} s, $songs songs, server threads $threads, $(nproc) cores, $(uname -m)"
start_server sqlite
echo "sqlite: $("$load" likes "$url" "$clients" "$seconds" "$songs")"
stop_server

bash tests/server/with_postgres.sh bash "$0" --postgresql-part

"$load" collection "$work/collection.zip" "$zip_songs"
start_server dl
"$server" import-collection "$work/collection.zip" --config "$work/none.ini" --data "$work/dl" >/dev/null
size=$(curl -s -o /dev/null -w '%{size_download}' "$url//quvinet//update102.zip")
echo "download: collection of $zip_songs songs, $size bytes; wrk -t4 -c100 -d15s"
wrk -t4 -c100 -d15s "$url//quvinet//update102.zip" | sed 's/^/  maqamkeys-server: /'
stop_server
if command -v nginx >/dev/null 2>&1; then
  mkdir -p "$work/www/quvinet" "$work/nginx"
  cp "$work/dl/update102.zip" "$work/www/quvinet/update102.zip"
  # nginx's workers drop to an unprivileged user when started as root.
  chmod 711 "$work"
  chmod -R a+rX "$work/www"
  started=""
  for _ in 1 2 3 4 5 6 7 8 9 10; do  # a free port; others run tests too
    port=$((20000 + RANDOM % 40000))
    cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 4;
pid $work/nginx/pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$port; root $work/www; merge_slashes on; }
}
CONF
    if nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>/dev/null; then started=1; break; fi
  done
  [ -n "$started" ] || { echo "  nginx did not start"; exit 1; }
  curl -sf -o /dev/null "http://127.0.0.1:$port//quvinet//update102.zip" || echo "  nginx does not serve the file"
  wrk -t4 -c100 -d15s "http://127.0.0.1:$port//quvinet//update102.zip" | sed 's/^/  nginx (peer, 4 workers): /'
  kill "$(cat "$work/nginx/pid")"
else
  echo "  (nginx is not installed: no peer figure)"
fi
