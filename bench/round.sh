#!/bin/sh
# Whole rounds between the hosting table and three scripted players over 127.0.0.1, no pacing.
# Usage: bench/round.sh [rounds] [relayed]   (builds into build/)
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j3 --target bench_round >/dev/null
XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM=offscreen build/bench/bench_round "${1:-40}" ${2:-}
