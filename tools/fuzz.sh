#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer and AddressSanitizer, the `fuzz` preset, in build-fuzz/) and
# runs each one for a while on a scratch copy of its committed seed corpus (tests/fuzz/corpus/<stem>/, which
# is left as it is). Prints one line per target: runs, seconds, crashes. Exits 1 when any target crashed;
# the input that did it is kept in build-fuzz/fuzz-artifacts/<stem>/.
# Usage: tools/fuzz.sh [--seconds N] [--jobs N] [stem...]   (default 30 s each, nproc/2 at once, every target)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=30
jobs=$(( $(nproc 2>/dev/null || echo 8) / 2 ))
(( jobs < 1 )) && jobs=1
stems=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        -h | --help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
        -*) echo "fuzz: unknown option '$1' (try --help)" >&2; exit 2 ;;
        *) stems+=("$1"); shift ;;
    esac
done
if [[ ${#stems[@]} -eq 0 ]]; then
    for source in tests/fuzz/*.cpp; do
        stems+=("$(basename "$source" .cpp)")
    done
fi

tools/setup.sh --fuzz
cmake --preset fuzz
targets=()
for stem in "${stems[@]}"; do
    targets+=("fuzz_$stem")
done
cmake --build --preset fuzz --target "${targets[@]}"
if [[ ! -x "build-fuzz/fuzz/fuzz_${stems[0]}" ]]; then
    echo "fuzz: the fuzz targets were not built (see the configure output above)" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
artifacts="build-fuzz/fuzz-artifacts"

run_one() {
    local stem="$1" out="$scratch/$1"
    mkdir -p "$out/corpus" "$artifacts/$stem"
    local started=$SECONDS rc=0
    # The scratch folder comes first, so new inputs land there and the committed seeds stay as they are.
    ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
        "build-fuzz/fuzz/fuzz_$stem" "$out/corpus" "tests/fuzz/corpus/$stem" -max_total_time="$seconds" \
        -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$stem/" \
        >"$out/log" 2>&1 || rc=$?
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/log" | grep -o '[0-9]*$' || echo "?")
    local crashes=0
    [[ $rc -ne 0 ]] && crashes=1
    echo "fuzz_$stem: runs $runs, time $((SECONDS - started)) s, crashes $crashes" >"$out/summary"
    if [[ $rc -ne 0 ]]; then
        tail -n 40 "$out/log" >>"$out/summary"
    fi
    return 0
}
export -f run_one
export scratch seconds artifacts

printf '%s\n' "${stems[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

failed=0
for stem in "${stems[@]}"; do
    cat "$scratch/$stem/summary"
    if ! grep -q 'crashes 0$' "$scratch/$stem/summary"; then
        failed=1
    fi
done
if [[ $failed -ne 0 ]]; then
    echo "fuzz: a target crashed; the input is in $artifacts/" >&2
    exit 1
fi
echo "fuzz: ${#stems[@]} targets, no crash"
