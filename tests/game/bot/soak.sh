#!/usr/bin/env bash
# The long soak: random fingers over many frames on every level of the sanitizer build.
#   tests/game/bot/soak.sh [frames per level, default 60000]
set -euo pipefail
cd "$(dirname "$0")/../../.."
frames=${1:-60000}
scripts/build sanitize
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy BQ_SOAK_FRAMES=$frames
exec build/sanitize/tests/bq_tests --gtest_filter='Soak.*'
