#!/usr/bin/env bash
# Plays every level of content/data/Levels.csv in one headless auto-played run (a fresh profile, from the
# first level on; a lost level is retried) and checks from the headless event log that each level was
# passed. Ends the run with SIGTERM once the last level is passed, so the quit hooks and the sanitizers'
# exit checks run too. Exits 1 when a level was not passed within the frame budget, or the game failed.
# Usage: tools/autoplay-levels.sh [--build DIR] [--seed N] [--frames-per-level N]
#   defaults: build-asan, seed 1, 6000 frames a level (about 90 s of game time each)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# shellcheck source=tools/headless_lib.sh
source tools/headless_lib.sh
parse_run_options autoplay-levels 7 "$@"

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

echo "autoplay-levels: ${#levels[@]} levels (${levels[0]} to $last), seed $seed, at most $frames frames"
started=$SECONDS
# Stop the run as soon as the last level is passed.
pattern="\"event\":\"level_passed\",\"from\":\"$last\""
run_done() { grep -q "$pattern" "$events"; }
run_game autoplay-levels --level "${levels[0]}" --autoplay --seed "$seed" --frames "$frames"

missing=()
for level in "${levels[@]}"; do
    grep -q "\"event\":\"level_passed\",\"from\":\"$level\"" "$events" || missing+=("$level")
done
frame=$(tail -n 1 "$events" | grep -o '"frame":[0-9]*' | grep -o '[0-9]*' || echo 0)
bursts=$(grep -c '"event":"burst"' "$events" || true)
echo "autoplay-levels: $(( ${#levels[@]} - ${#missing[@]} )) of ${#levels[@]} levels passed by frame $frame" \
    "($bursts bursts), $((SECONDS - started)) s, exit status $rc"
if [[ $rc -ne 0 ]]; then
    report_game_failure autoplay-levels
    exit 1
fi
if [[ ${#missing[@]} -ne 0 ]]; then
    echo "autoplay-levels: not passed: ${missing[*]}; the end of the game log:" >&2
    tail -n 20 "$work/game.log" >&2 || true
    exit 1
fi
echo "autoplay-levels: every level passed"
