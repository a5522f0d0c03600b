#!/usr/bin/env bash
# The sound mixer, the picture library, the HTTP library and the PostgreSQL client are opened only
# when something needs them: a headless run (offline or with the host's own account service on
# SQLite) loads none of them, a window loads the mixer for its sound, and a mixer or PostgreSQL
# client that cannot be loaded gives a clear message instead of a crash.
#   tests/desktop/optional_libraries.sh HOST ACCOUNT_PROGRAM
set -euo pipefail
host=$1
account=$2
# The dummy video driver: a window without a display, and no GL driver of its own in the log.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
optional='libSDL2_mixer-2\.0\.so\.0|libSDL2_image-2\.0\.so\.0|libcurl\.so\.4|libpq\.so\.5'
failures=0

# Runs a command with the dynamic loader's file log on; the names of the libraries it loaded go
# to $work/loaded.
loading() {
  rm -f "$work"/ld.* "$work/loaded"
  local status=0
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" >"$work/out" 2>"$work/err" || status=$?
  cat "$work"/ld.* | sed -n 's/.*file=\([^ ]*\) \[0\];.*/\1/p' | sort -u >"$work/loaded"
  return $status
}
fail() {
  echo "optional_libraries: $*" >&2
  failures=$((failures + 1))
}
# The run loaded none of the optional libraries; `needed` (one it links) shows the log itself works.
expect_none_loaded() {
  local what=$1 needed=$2
  grep -qxF "$needed" "$work/loaded" || fail "$what: $needed is not in the loader's log (LD_DEBUG not honoured?)"
  if grep -E "$optional" "$work/loaded" >/dev/null; then
    fail "$what loaded $(grep -E "$optional" "$work/loaded" | tr '\n' ' ')"
  fi
}

loading "$host" --headless --offline --autoplay 1 --data-dir "$work/data" || fail "headless offline run failed"
expect_none_loaded "a headless offline bot run" libSDL2-2.0.so.0

loading "$host" --headless --frames 30 --data-dir "$work/data" || fail "headless run failed"
expect_none_loaded "a headless run with the account service on SQLite" libsqlite3.so.0

loading "$account" init "$work/service" || fail "bq-account init on SQLite failed"
expect_none_loaded "bq-account init on SQLite" libsqlite3.so.0

# A window plays sound: the mixer is loaded then, and none of the other three.
loading "$host" --offline --frames 5 --data-dir "$work/data" || fail "window run failed"
grep -q '^libSDL2_mixer-2\.0\.so\.0$' "$work/loaded" || fail "a window did not load the mixer"
if grep -E 'libSDL2_image|libcurl|libpq' "$work/loaded" >/dev/null; then
  fail "a window loaded $(grep -E 'libSDL2_image|libcurl|libpq' "$work/loaded" | tr '\n' ' ')"
fi

# A library of that name that is not the one expected (another library in its place, found first
# through LD_LIBRARY_PATH): the window runs without sound, the service refuses PostgreSQL.
mkdir -p "$work/impostors"
zlib=$(sed -n 's/^[[:space:]]*libz\.so\.1 => \([^ ]*\).*/\1/p' < <(ldd "$host"))
ln -s "$zlib" "$work/impostors/libSDL2_mixer-2.0.so.0"
ln -s "$zlib" "$work/impostors/libpq.so.5"
status=0
LD_LIBRARY_PATH="$work/impostors" "$host" --offline --frames 5 --data-dir "$work/data" >"$work/out" 2>"$work/err" || status=$?
((status == 0)) || fail "a window without the mixer ended with status $status"
grep -q 'audio: no sound library (libSDL2_mixer-2.0.so.0 has no Mix_Init.*); sound is off' "$work/err" ||
  fail "a window without the mixer did not say so: $(cat "$work/err")"

status=0
LD_LIBRARY_PATH="$work/impostors" "$account" init "$work/pg" --db postgresql://127.0.0.1:1/none >"$work/out" 2>"$work/err" ||
  status=$?
((status == 1)) || fail "bq-account without the PostgreSQL client ended with status $status"
grep -q 'postgresql: libpq.so.5 has no PQconnectdb' "$work/err" ||
  fail "bq-account without the PostgreSQL client did not say so: $(cat "$work/err")"

if ((failures > 0)); then
  exit 1
fi
echo "optional_libraries: ok"
