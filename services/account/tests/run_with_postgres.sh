#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster: initdb and pg_ctl in a temporary
# directory, listening only on a Unix socket there, stopped and removed afterwards. As root the
# cluster runs as "nobody" (PostgreSQL refuses to run as root). Exits 77 (skipped) only when
# PostgreSQL is not installed.
#   run_with_postgres.sh COMMAND [ARGS...]   (the command sees BQ_ACCOUNT_TEST_PG_HOST/PORT/USER)
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -z "$bin" || ! -x "$bin/initdb" || ! -x "$bin/pg_ctl" ]]; then
  echo "run_with_postgres: PostgreSQL is not installed (scripts/install-deps installs it)" >&2
  exit 77
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/bq-pg-XXXXXX")
as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody:nogroup "$root"
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$root"
port=5432
user=bq

stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$root/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap stop EXIT

"${as_owner[@]}" env HOME="$root" "$bin/initdb" -D "$root/data" -U "$user" --auth=trust --no-sync \
  -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; exit 1; }
# Socket only, in the cluster's own directory; durability is not wanted from a throwaway.
"${as_owner[@]}" "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 30 \
  -o "-c listen_addresses='' -c unix_socket_directories='$root' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null || { cat "$root/server.log" >&2; exit 1; }
chmod 755 "$root" # the test process (root or the owner) reaches the socket

export BQ_ACCOUNT_TEST_PG_HOST="$root" BQ_ACCOUNT_TEST_PG_PORT="$port" BQ_ACCOUNT_TEST_PG_USER="$user"
set +e
"$@"
status=$?
set -e
exit $status
