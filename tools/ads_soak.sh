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

# shellcheck source=tools/headless_lib.sh
source tools/headless_lib.sh
levels=40
extra_option() {
    case "$1" in
        --levels) levels="$2" ;;
        *) return 1 ;;
    esac
}
parse_run_options ads_soak 8 "$@"

frames=$(( levels * per_level ))
work=$(mktemp -d)
trap '[[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT
events="$work/events.jsonl"
mkdir -p "$work/data/services"
# The stand-in networks' settings (docs/ads.md): half the loads fill, some fail, some shows fail.
cat >"$work/data/services/ads-sdk.json" <<JSON
{ "seed": $seed,
  "max":    { "fill": 0.5, "loadFailure": 0.2, "showFailure": 0.2, "latencySeconds": 0.8, "showSeconds": 3 },
  "google": { "fill": 0.5, "loadFailure": 0.2, "showFailure": 0.2, "latencySeconds": 1.2, "showSeconds": 3 } }
JSON

echo "ads_soak: $levels levels with advertisements on, seed $seed, at most $frames frames"
started=$SECONDS
run_done() { [[ $(grep -c '"event":"level_passed"' "$events" || true) -ge $levels ]]; }
run_game ads_soak --autoplay --ads on --seed "$seed" --frames "$frames"
if [[ $rc -ne 0 ]]; then
    report_game_failure ads_soak
    exit 1
fi

status=0
python3 - "$events" "$levels" <<'PY' || status=$?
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
echo "ads_soak: $((SECONDS - started)) s${KEEP:+, files kept in $work}"
exit $status
