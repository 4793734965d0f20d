#!/usr/bin/env bash
# Installs the Debian packages that the build, the game and the tests need, and nothing when they are all
# present already. Usage: tools/setup.sh [--fuzz]   (--fuzz adds clang and its libFuzzer runtime)
# BG_SKIP_SETUP=1 skips the check, for machines whose packages are managed some other way.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
    libbox2d-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
)

for arg in "$@"; do
    case "$arg" in
        # clang alone does not pull in the fuzzer runtime under --no-install-recommends.
        --fuzz) packages+=(clang libclang-rt-14-dev) ;;
        -h | --help)
            sed -n '2,4s/^# \{0,1\}//p' "$0"
            exit 0
            ;;
        *)
            echo "setup: unknown option '$arg' (try --help)" >&2
            exit 2
            ;;
    esac
done

if [[ "${BG_SKIP_SETUP:-0}" == "1" ]]; then
    echo "setup: skipped (BG_SKIP_SETUP=1)"
    exit 0
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "setup: dpkg-query not found; this script knows Debian and Ubuntu only." >&2
    echo "setup: install these (or their equivalents) yourself: ${packages[*]}" >&2
    echo "setup: then run with BG_SKIP_SETUP=1" >&2
    exit 1
fi

missing_packages() {
    local pkg status
    for pkg in "${packages[@]}"; do
        status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
        if [[ "$status" != ii* ]]; then
            echo "$pkg"
        fi
    done
}

mapfile -t missing < <(missing_packages)
if [[ ${#missing[@]} -eq 0 ]]; then
    echo "setup: all ${#packages[@]} packages present, nothing to install"
    exit 0
fi

echo "setup: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup: need root to install ${missing[*]}, and sudo is not available." >&2
    echo "setup: run as root: apt-get install ${missing[*]}" >&2
    exit 1
fi

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"

mapfile -t still_missing < <(missing_packages)
if [[ ${#still_missing[@]} -ne 0 ]]; then
    echo "setup: still missing after install: ${still_missing[*]}" >&2
    exit 1
fi
echo "setup: done"
