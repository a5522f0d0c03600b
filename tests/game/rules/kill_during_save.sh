#!/usr/bin/env bash
# Kills the game in the middle of saving, again and again, and checks after every kill that the
# save file is one whole image (the one before the interrupted save or the one it was writing),
# that no saved progress went missing (the coins never go back) and that the backup generation,
# once there, is whole too and one save behind at most.
#
#   tests/game/rules/kill_during_save.sh [kills]                      (default: 200 kills)
#   tests/game/rules/kill_during_save.sh path/to/bq_tests [kills]
#
# The saving and the checking are two disabled tests of bq_tests (SaveInterruptTest.cpp). The
# binary defaults to the release build's, else the sanitizer build's.
set -euo pipefail
cd "$(dirname "$0")/../../.."

if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    tests=
    kills=$1
else
    tests=${1:-}
    kills=${2:-200}
fi
if [[ -z $tests ]]; then
    for candidate in build/release/tests/bq_tests build/sanitize/tests/bq_tests; do
        [[ -x $candidate ]] && { tests=$candidate; break; }
    done
fi
[[ -n $tests && -x $tests ]] || { echo "kill_during_save: no test binary (build one with scripts/build release)" >&2; exit 2; }

dir=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
export BQ_SAVE_DIR=$dir
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

filter=(--gtest_also_run_disabled_tests --gtest_filter=SaveInterrupt.DISABLED_)
coinsIn() { od -An -t d4 -j 4 -N 4 "$1" | tr -d ' '; }

previous=0
started=$SECONDS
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
    # The saver had written at least one save since it loaded the previous figure.
    coins=$(coinsIn "$dir/userdata.dat")
    if ((coins <= previous)); then
        echo "kill_during_save: kill $i lost progress: $coins coins after $previous" >&2
        exit 1
    fi
    previous=$coins
    if ((i % 1000 == 0 && i < kills)); then
        echo "kill_during_save: $i kills so far, whole every time ($((SECONDS - started)) s)"
    fi
done
echo "kill_during_save: $kills kills, the save file was whole every time and never went back, the backup" \
     "always readable ($((previous - 1000)) saves, $((SECONDS - started)) s)"
