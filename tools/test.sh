#!/usr/bin/env bash
# Sets up, builds everything and runs every test. Usage: tools/test.sh [--asan] [ctest arguments...]
#   --asan   build in build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# Further arguments go to ctest, e.g. tools/test.sh -R '^physics\.'
# The exit code is ctest's.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

preset=default
ctest_args=()
for arg in "$@"; do
    case "$arg" in
        --asan) preset=asan ;;
        -h | --help)
            sed -n '2,5s/^# \{0,1\}//p' "$0"
            exit 0
            ;;
        *) ctest_args+=("$arg") ;;
    esac
done

tools/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset"

jobs=$(nproc 2>/dev/null || echo 8)
rc=0
ctest --preset "$preset" -j "$jobs" "${ctest_args[@]}" || rc=$?
exit "$rc"
