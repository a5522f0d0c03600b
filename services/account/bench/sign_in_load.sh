#!/usr/bin/env bash
# Sign-ins per second and p50/p99 latency with 64 concurrent clients on loopback, on SQLite and
# on a throwaway PostgreSQL cluster, with the production password cost (COST "minimum": the
# cheapest hash, so the figure is what HTTPS, the forms and the database cost).
#   services/account/bench/sign_in_load.sh [BUILD_DIR] [CLIENTS] [SECONDS] [COST]
#   (default build/release 64 10 production)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
clients=${2:-64}
seconds=${3:-10}
cost=${4:-production}
load="$build/services/account/bench/bq_account_load"
[[ -x "$load" ]] || { echo "sign_in_load: build $load first (scripts/build release)" >&2; exit 1; }
"$load" "$clients" "$seconds" "$cost"
"$here/../tests/run_with_postgres.sh" "$load" "$clients" "$seconds" "$cost"
