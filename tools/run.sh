#!/usr/bin/env bash
# Sets up, builds and starts the game. Every argument goes to the game, e.g. tools/run.sh --headless
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

tools/setup.sh
cmake --preset default
cmake --build --preset default --target balloon-guard
exec build/balloon-guard "$@"
