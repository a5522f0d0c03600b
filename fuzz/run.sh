#!/usr/bin/env bash
# A long fuzzing campaign of one harness:   fuzz/run.sh NAME SECONDS [libFuzzer options...]
#   fuzz/run.sh plist 600
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) when needed, then fuzzes NAME for
# SECONDS from its corpus, its regression inputs and its seeds. New interesting inputs go to
# build/fuzz/fuzz/work/NAME (not into the repository). The campaign goes on past a finding
# (each one is written to build/fuzz/findings/NAME/ as crash-*, timeout-*, oom-* or leak-*);
# the summary at the end gives the executions, the corpus and the findings. Turn a finding into
# a regression input by fixing the fault and copying the file to fuzz/regressions/NAME/.
# Harnesses: fuzz/harnesses/*.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# < 2)); then
  echo "usage: fuzz/run.sh NAME SECONDS [libFuzzer options...]" >&2
  exit 2
fi
name=$1 seconds=$2
shift 2
if [[ ! -f fuzz/harnesses/$name.cpp ]]; then
  echo "fuzz/run.sh: no harness '$name' (there are: $(cd fuzz/harnesses && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' '))" >&2
  exit 2
fi
[[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: SECONDS must be a number, not '$seconds'" >&2; exit 2; }

scripts/install-deps
# Campaigns may start side by side: one build at a time in the build folder.
mkdir -p build
(
  flock 9
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" --target "fuzz_$name"
) 9>build/.fuzz-build.lock

build=build/fuzz/fuzz
work=$build/work/$name
findings=build/fuzz/findings/$name
mkdir -p "$work" "$findings"
log=$findings/campaign-$(date -u +%Y%m%dT%H%M%SZ).log
started=$(mktemp)  # findings newer than this are this campaign's
trap 'rm -f "$started"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
echo "fuzz/run.sh: $name for ${seconds}s; log $log"
inputs=()
for folder in fuzz/corpus/"$name" fuzz/regressions/"$name" "$build/seeds/$name"; do
  [[ -d $folder ]] && inputs+=("$folder")
done
# -fork=1 runs the inputs in a child process, so a crash is recorded and the campaign goes on.
set +e
"$build/fuzz_$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=25 -rss_limit_mb=3000 -max_len=262144 \
  -artifact_prefix="$findings/" -print_final_stats=1 -print_funcs=0 "$@" \
  "$work" "${inputs[@]}" >"$log" 2>&1
status=$?
set -e
# The last status line of the fork mode: "#EXECS: cov: ... exec/s N oom/timeout/crash: a/b/c ...".
last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
kinds=$(grep -oE 'oom/timeout/crash: [0-9]+/[0-9]+/[0-9]+' <<<"$last" || true)
echo "fuzz/run.sh: $name: ${execs:-0} executions in ${seconds}s, corpus $(ls "$work" | wc -l) inputs," \
     "${kinds:-oom/timeout/crash: ?}, $(find "$findings" -maxdepth 1 -type f ! -name '*.log' -newer "$started" | wc -l) new files in $findings" \
     "(libFuzzer exit $status)"
