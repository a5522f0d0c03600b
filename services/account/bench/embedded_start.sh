#!/usr/bin/env bash
# What the embedded account service adds to the game's start: one headless frame on a fresh data
# directory (the first run: certificates and database are made) and on the same one again,
# against the same runs with --offline; and, when strace is there, the time from the process's
# start to the service's port listening and to its serving, on a first run. Prints medians of RUNS runs, in ms.
#   services/account/bench/embedded_start.sh [BUILD_DIR] [RUNS]   (default build/release 7)
set -euo pipefail
build=${1:-build/release}
runs=${2:-7}
game="$build/desktop/bramblequox"
[[ -x "$game" ]] || { echo "embedded_start: build $game first (scripts/build release)" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bq-start-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Milliseconds of one run: `once DIR [options]`.
once() {
  local dir=$1; shift
  local begin end
  begin=$(date +%s%N)
  "$game" --headless --frames 1 --data-dir "$dir" "$@" >/dev/null
  end=$(date +%s%N)
  echo $(( (end - begin) / 1000000 ))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for kind in embedded offline; do
  options=()
  [[ $kind == offline ]] && options=(--offline)
  first=(); again=()
  for ((i = 0; i < runs; i++)); do
    dir="$scratch/$kind-$i"
    first+=("$(once "$dir" "${options[@]}")")
    again+=("$(once "$dir" "${options[@]}")")
  done
  printf '%-8s first run %5s ms, later runs %5s ms (median of %d)\n' "$kind" \
    "$(printf '%s\n' "${first[@]}" | median)" "$(printf '%s\n' "${again[@]}" | median)" "$runs"
done

# From execve to listen() (the port is open: the client is pointed there and a connection waits
# in the backlog) and to the first accept() (the service serves; its start begins once the first
# frame is out, so these runs play level 1 for 20000 frames, long enough for it to finish).
if command -v strace >/dev/null; then
  listening=(); serving=()
  for ((i = 0; i < runs; i++)); do
    trace="$scratch/trace-$i"
    strace -f --seccomp-bpf -ttt -e trace=execve,listen,accept,accept4 -o "$trace" \
      "$game" --headless --level 1 --frames 20000 --data-dir "$scratch/ready-$i" >/dev/null
    read -r l s < <(awk '/execve\(/ && !start { start = $2 } /listen\(/ && !ready { ready = $2 }
                         /accept4?\(/ && !serving { serving = $2 }
                         END { printf "%d %d\n", (ready - start) * 1000, (serving - start) * 1000 }' "$trace")
    listening+=("$l")
    (( s > 0 )) && serving+=("$s") # a run that ended before the service served has no accept()
  done
  printf 'embedded first run: process start to the port listening %5s ms, to the service serving %5s ms (median of %d)\n' \
    "$(printf '%s\n' "${listening[@]}" | median)" "$( ((${#serving[@]})) && printf '%s\n' "${serving[@]}" | median || echo -)" "$runs"
fi
