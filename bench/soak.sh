#!/bin/sh
# Whole games of the hosting table and three robots, no pacing.
# Usage: bench/soak.sh [games] [seed] [shown]   (builds into build/)
#   shown: the table window painted on an X server (Xvfb) as a hosting player sees it; memory
#   after game 10 and after the last game tell whether the painting keeps anything.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j3 --target bench_soak >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)"
if [ "$3" = shown ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb build/bench/bench_soak "${1:-500}" "${2:-20261214}" --shown
else
    QT_QPA_PLATFORM=offscreen build/bench/bench_soak "$@"
fi
