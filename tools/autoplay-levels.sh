#!/usr/bin/env bash
# Plays every level of content/data/Levels.csv in one headless auto-played run (a fresh profile, from the
# first level on; a lost level is retried) and checks from the headless event log that each level was
# passed. Ends the run with SIGTERM once the last level is passed, so the quit hooks and the sanitizers'
# exit checks run too. Exits 1 when a level was not passed within the frame budget, or the game failed.
# Usage: tools/autoplay-levels.sh [--build DIR] [--seed N] [--frames-per-level N]
#   defaults: build-asan, seed 1, 6000 frames a level (about 90 s of game time each)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build-asan
seed=1
per_level=6000
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --frames-per-level) per_level="$2"; shift 2 ;;
        -h | --help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "autoplay-levels: unknown option '$1' (try --help)" >&2; exit 2 ;;
    esac
done

game="$build/balloon-guard"
if [[ ! -x "$game" ]]; then
    echo "autoplay-levels: $game not found; build it first (tools/test.sh --asan builds build-asan)" >&2
    exit 1
fi

# The level ids, in table order: the first column of every row after the header.
mapfile -t levels < <(tail -n +2 content/data/Levels.csv | tr -d '\r' | cut -d, -f1 | grep -v '^$')
if [[ ${#levels[@]} -eq 0 ]]; then
    echo "autoplay-levels: content/data/Levels.csv lists no level" >&2
    exit 1
fi
last="${levels[${#levels[@]} - 1]}"
frames=$(( ${#levels[@]} * per_level ))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
events="$work/events.jsonl"
: >"$events"

echo "autoplay-levels: ${#levels[@]} levels (${levels[0]} to $last), seed $seed, at most $frames frames"
started=$SECONDS
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan.supp:print_suppressions=0}"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BG_CONTENT_DIR="$PWD/content" \
    "$game" --headless --level "${levels[0]}" --autoplay --seed "$seed" --frames "$frames" \
    --data-dir "$work/data" --log "$work/game.log" >"$events" 2>"$work/stderr" </dev/null &
pid=$!

# Stop the run as soon as the last level is passed.
pattern="\"event\":\"level_passed\",\"from\":\"$last\""
stopped=0
while kill -0 "$pid" 2>/dev/null; do
    if grep -q "$pattern" "$events"; then
        kill -TERM "$pid" 2>/dev/null || true
        stopped=1
        break
    fi
    sleep 1
done
rc=0
wait "$pid" || rc=$?
# A signal that lands while content loads ends the process at once (no quit hooks): that is our own stop.
if [[ $stopped -eq 1 && $rc -eq 143 ]]; then
    echo "autoplay-levels: the stop landed during a load, so the run ended without its exit checks"
    rc=0
fi

missing=()
for level in "${levels[@]}"; do
    grep -q "\"event\":\"level_passed\",\"from\":\"$level\"" "$events" || missing+=("$level")
done
frame=$(tail -n 1 "$events" | grep -o '"frame":[0-9]*' | grep -o '[0-9]*' || echo 0)
bursts=$(grep -c '"event":"burst"' "$events" || true)
echo "autoplay-levels: $(( ${#levels[@]} - ${#missing[@]} )) of ${#levels[@]} levels passed by frame $frame" \
    "($bursts bursts), $((SECONDS - started)) s, exit status $rc"
if [[ $rc -ne 0 ]]; then
    echo "autoplay-levels: the game exited with status $rc; the end of its stderr:" >&2
    tail -n 40 "$work/stderr" >&2
    exit 1
fi
if [[ ${#missing[@]} -ne 0 ]]; then
    echo "autoplay-levels: not passed: ${missing[*]}; the end of the game log:" >&2
    tail -n 20 "$work/game.log" >&2 || true
    exit 1
fi
echo "autoplay-levels: every level passed"
