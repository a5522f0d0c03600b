#!/usr/bin/env bash
# Kills the game in the middle of saving, again and again, and checks that the save file is
# always one whole image (the one before the interrupted save or the one it was writing).
#
#   tests/game/rules/kill_during_save.sh [path/to/bq_tests] [kills]   (default: 200 kills)
#
# The saving and the checking are two disabled tests of bq_tests (SaveInterruptTest.cpp).
set -euo pipefail

tests=${1:-build/release/tests/bq_tests}
kills=${2:-200}
[[ -x $tests ]] || { echo "kill_during_save: no test binary at $tests" >&2; exit 2; }

dir=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export BQ_SAVE_DIR=$dir
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

filter=(--gtest_also_run_disabled_tests --gtest_filter=SaveInterrupt.DISABLED_)

for ((i = 1; i <= kills; i++)); do
    rm -f "$dir/ready"
    "$tests" "${filter[0]}" "${filter[1]}SaveLoop" >/dev/null 2>&1 &
    pid=$!
    for ((tries = 0; tries < 1000; tries++)); do
        [[ -e $dir/ready ]] && break
        sleep 0.01
    done
    if [[ ! -e $dir/ready ]]; then
        echo "kill_during_save: the saver did not start" >&2
        exit 1
    fi
    # Somewhere in the stream of saves: 0 to 40 ms after the first one.
    sleep "$(printf '0.%03d' $((RANDOM % 41)))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    if ! out=$("$tests" "${filter[0]}" "${filter[1]}CheckImage" 2>&1); then
        echo "kill_during_save: kill $i left a damaged save file" >&2
        echo "$out" | grep -E "Failure|Expected|Which is|no save file" >&2 || true
        exit 1
    fi
done
coins=$(od -An -t d4 -j 4 -N 4 "$dir/userdata.dat" | tr -d ' ')
echo "kill_during_save: $kills kills, the save file was whole every time ($((coins - 1000)) saves)"
