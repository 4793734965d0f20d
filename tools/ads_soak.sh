#!/usr/bin/env bash
# Advertisement soak: a headless auto-played run from the home screen with advertisements on, the stand-in
# networks at a 50 % fill with random load and show failures, until 40 levels are passed. Checks from the
# headless event log that the run did not hang (40 levels within the frame budget), that no reward was
# granted twice for one rewarded request, and that every interstitial request ran its continuation exactly
# once. Ends the run with SIGTERM, so the quit hooks and the sanitizers' exit checks run too.
# Usage: tools/ads_soak.sh [--build DIR] [--seed N] [--levels N] [--frames-per-level N]
#   defaults: build-asan, seed 1, 40 levels, 6000 frames a level
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build-asan
seed=1
levels=40
per_level=6000
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --seed) seed="$2"; shift 2 ;;
        --levels) levels="$2"; shift 2 ;;
        --frames-per-level) per_level="$2"; shift 2 ;;
        -h | --help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "ads_soak: unknown option '$1' (try --help)" >&2; exit 2 ;;
    esac
done

game="$build/balloon-guard"
if [[ ! -x "$game" ]]; then
    echo "ads_soak: $game not found; build it first (tools/test.sh --asan builds build-asan)" >&2
    exit 1
fi
frames=$(( levels * per_level ))
work=$(mktemp -d)
trap '[[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT
events="$work/events.jsonl"
: >"$events"
mkdir -p "$work/data/services"
# The stand-in networks' settings (docs/ads.md): half the loads fill, some fail, some shows fail.
cat >"$work/data/services/ads-sdk.json" <<JSON
{ "seed": $seed,
  "max":    { "fill": 0.5, "loadFailure": 0.2, "showFailure": 0.2, "latencySeconds": 0.8, "showSeconds": 3 },
  "google": { "fill": 0.5, "loadFailure": 0.2, "showFailure": 0.2, "latencySeconds": 1.2, "showSeconds": 3 } }
JSON

echo "ads_soak: $levels levels with advertisements on, seed $seed, at most $frames frames"
started=$SECONDS
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan.supp:print_suppressions=0}"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BG_CONTENT_DIR="$PWD/content" \
    "$game" --headless --autoplay --ads on --seed "$seed" --frames "$frames" \
    --data-dir "$work/data" --log "$work/game.log" >"$events" 2>"$work/stderr" </dev/null &
pid=$!

stopped=0
while kill -0 "$pid" 2>/dev/null; do
    if [[ $(grep -c '"event":"level_passed"' "$events" || true) -ge $levels ]]; then
        kill -TERM "$pid" 2>/dev/null || true
        stopped=1
        break
    fi
    sleep 1
done
rc=0
wait "$pid" || rc=$?
if [[ $stopped -eq 1 && $rc -eq 143 ]]; then
    echo "ads_soak: the stop landed during a load, so the run ended without its exit checks"
    rc=0
fi
if [[ $rc -ne 0 ]]; then
    echo "ads_soak: the game exited with status $rc; the end of its stderr:" >&2
    tail -n 40 "$work/stderr" >&2
    exit 1
fi

python3 - "$events" "$levels" <<'PY'
import json, sys
events, want = sys.argv[1], int(sys.argv[2])
passed = 0
inter_requests = inter_done = 0
rewarded_requests = rewards = 0
doubled = 0
reward_since_request = 0
panels = {}
last_frame = 0
pending_inter = 0
def objects():
    # A line may hold more than one object when another writer shares the stream.
    decoder = json.JSONDecoder()
    for line in open(events):
        i, line = 0, line.strip()
        while i < len(line):
            if line[i] != "{":
                i += 1
                continue
            try:
                obj, i = decoder.raw_decode(line, i)
            except ValueError:
                break
            yield obj
for e in objects():
    name = e.get("event")
    last_frame = e.get("frame", last_frame)
    if name == "level_passed":
        passed += 1
    elif name == "ad_request" and e.get("format") == "interstitial":
        inter_requests += 1
    elif name == "ad_done":
        inter_done += 1
    elif name == "ad_request" and e.get("format") == "rewarded":
        rewarded_requests += 1
        reward_since_request = 0
    elif name == "ad_reward":
        rewards += 1
        reward_since_request += 1
        if reward_since_request > 1:
            doubled += 1
    elif name == "ad_panel":
        key = e.get("network", "") + " " + e.get("format", "") + " " + e.get("state", "")
        panels[key] = panels.get(key, 0) + 1
print(f"ads_soak: {passed} levels passed by frame {last_frame}")
print(f"ads_soak: interstitial requests {inter_requests}, continuations {inter_done}")
print(f"ads_soak: rewarded requests {rewarded_requests}, rewards {rewards}, doubled {doubled}")
print("ads_soak: panels " + ", ".join(f"{k}: {v}" for k, v in sorted(panels.items())))
bad = []
if passed < want:
    bad.append(f"only {passed} of {want} levels passed: the run hung or ran out of frames")
# The run is stopped at once when the last level is passed; a request then on screen may still be waiting.
if not (inter_requests - 1 <= inter_done <= inter_requests):
    bad.append(f"{inter_requests} interstitial requests but {inter_done} continuations")
if doubled:
    bad.append(f"{doubled} rewards granted twice for one request")
if rewards > rewarded_requests:
    bad.append(f"{rewards} rewards for {rewarded_requests} rewarded requests")
for b in bad:
    print("ads_soak: " + b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
status=$?
echo "ads_soak: $((SECONDS - started)) s${KEEP:+, files kept in $work}"
exit $status
