#!/usr/bin/env bash
# The bot plays the game from the title on until it has won N levels, then the save file must
# have reached level N + 1 (level 100 at most).
#   tests/game/bot/campaign.sh [N, default 100] [host binary, default the release build] [more host options]
# Without a host binary it builds the release host first. Exits non-zero when a run got stuck,
# won fewer levels or the save file did not record them.
set -euo pipefail
cd "$(dirname "$0")/../../.."
levels=${1:-100}
host=${2:-}
shift $(( $# > 2 ? 2 : $# ))
if [[ -z "$host" ]]; then
  scripts/build release >/dev/null
  host=build/release/desktop/bramblequox
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
expected=$(( levels + 1 > 100 ? 100 : levels + 1 ))
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
"$host" --headless --campaign "$levels" "$@" | grep -v '^platform: ' | tee "$output" || status=$?
if (( status != 0 )); then
  echo "campaign: the host ended with status $status" >&2
  exit 1
fi
runs=$(grep -c "scenes: title > " "$output" || true)
reached=$(grep -c "the save file's highest reached level: $expected\$" "$output" || true)
if (( runs == 0 || reached != runs )); then
  echo "campaign: expected every run to reach level $expected in the save file" >&2
  exit 1
fi
won=$(grep -c '  won ' "$output" || true)
lost=$(grep -c '  lost ' "$output" || true)
echo "campaign: $runs run(s), $won levels won, $lost lost; the save file reached level $expected"
