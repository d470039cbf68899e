#!/bin/sh
# Whole games of the hosting table and three robots, no pacing.
# Usage: bench/soak.sh [games] [seed]   (builds into build/)
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j3 --target bench_soak >/dev/null
XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM=offscreen build/bench/bench_soak "$@"
