# shellcheck shell=bash disable=SC2034,SC2154
# (the variables here are the callers': build, seed, per_level and game out; events and work in)
# Shared by tools/autoplay-levels.sh and tools/ads_soak.sh (sourced, not run): the options they both take
# and one headless auto-played run of the game under the sanitizers, stopped once it has done its work.

# Reads the common options into `build`, `seed` and `per_level` (defaults build-asan, 1 and 6000 frames a
# level) and sets `game` to the build's executable, which must exist. An option the caller knows besides
# is given to its function `extra_option NAME VALUE`, which returns 0 when it took it. `--help` prints the
# caller's header comment, lines 2 to HELP_END.
# Usage: parse_run_options TOOL HELP_END "$@"
parse_run_options() {
    local tool=$1 help_end=$2
    shift 2
    build="build-asan"
    seed=1
    per_level=6000
    while [[ $# -gt 0 ]]; do
        case "$1" in
            -h | --help) sed -n "2,${help_end}s/^# \{0,1\}//p" "$0"; exit 0 ;;
        esac
        if [[ $# -lt 2 ]]; then
            echo "$tool: option '$1' needs a value, or is unknown (try --help)" >&2
            exit 2
        fi
        case "$1" in
            --build) build="$2" ;;
            --seed) seed="$2" ;;
            --frames-per-level) per_level="$2" ;;
            *)
                if ! declare -F extra_option >/dev/null || ! extra_option "$1" "$2"; then
                    echo "$tool: unknown option '$1' (try --help)" >&2
                    exit 2
                fi
                ;;
        esac
        shift 2
    done
    game="$build/balloon-guard"
    if [[ ! -x "$game" ]]; then
        echo "$tool: $game not found; build it first (tools/test.sh --asan builds build-asan)" >&2
        exit 1
    fi
}

# Runs "$game" --headless with the given arguments (its data folder and log in `work`) with the sanitizers'
# options, its event log in `events` and its stderr in "$work/stderr", until it exits or the caller's
# function `run_done` says the run has done its work; then ends it with SIGTERM, so the quit hooks and the
# sanitizers' exit checks run too. Sets `rc` to the game's exit status (0 when our stop landed while content
# loaded, which ends the process at once) and `stopped` to 1 when we stopped it.
# Usage: run_game TOOL ARGS...
run_game() {
    local tool=$1
    shift
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan.supp:print_suppressions=0}"
    : >"$events"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BG_CONTENT_DIR="$PWD/content" \
        "$game" --headless "$@" --data-dir "$work/data" --log "$work/game.log" \
        >"$events" 2>"$work/stderr" </dev/null &
    local pid=$!
    stopped=0
    while kill -0 "$pid" 2>/dev/null; do
        if run_done; then
            kill -TERM "$pid" 2>/dev/null || true
            stopped=1
            break
        fi
        sleep 1
    done
    rc=0
    wait "$pid" || rc=$?
    if [[ $stopped -eq 1 && $rc -eq 143 ]]; then
        echo "$tool: the stop landed during a load, so the run ended without its exit checks"
        rc=0
    fi
}

# Prints the end of the game's stderr after a failed run.
report_game_failure() {
    echo "$1: the game exited with status $rc; the end of its stderr:" >&2
    tail -n 40 "$work/stderr" >&2
}
