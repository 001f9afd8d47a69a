#!/usr/bin/env bash
# Runs a command against a PostgreSQL server of its own: initdb and pg_ctl in
# a temporary folder (as the postgres user when run as root), on a free port
# of 127.0.0.1, with MK_TEST_DATABASE_URL naming its maintenance database.
# The server is stopped and its folder removed afterwards.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with_postgres.sh: PostgreSQL is not installed (run scripts/install-deps.sh)" >&2
  exit 1
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/mk-pg.XXXXXX")
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$dir"
  as=(runuser -u postgres --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/db" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as[@]}" "$bin/initdb" -D "$dir/db" -A trust -U postgres --no-sync -E UTF8 >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
started=""
# Other tests run at the same time: a port that is taken makes the start
# fail, and another one is tried.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  port=$((20000 + RANDOM % 40000))
  if "${as[@]}" "$bin/pg_ctl" -D "$dir/db" -l "$dir/server.log" -w -t 30 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" start >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ -z "$started" ]; then
  echo "with_postgres.sh: PostgreSQL did not start" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
fi
export MK_TEST_DATABASE_URL="postgresql://postgres@127.0.0.1:$port/postgres"
"$@"
