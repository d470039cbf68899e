#!/bin/sh
# Whole rounds between the hosting table and three scripted players over 127.0.0.1, no pacing.
# Usage: bench/round.sh [count] [mode]   (builds into build/)
#   no mode      rounds with the host and the players in one process, the table never shown
#   relayed      the same through the stand-in lobby's relay
#   processes    the host its own process with its table shown (offscreen), three players as
#                processes of their own: a discard from its sender to every other copy, against
#                the loopback round trip in the same run (count: rounds, 10 by default)
#   chat         a chat line from one player to another through such a host, against the
#                loopback round trip, pairs in turn (count: lines, 200 by default)
#   burst        2,000 chat lines in one write through such a host: whole at the reader, and
#                nobody dropped (count: runs, 5 by default)
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
case "${2:-}" in
processes|chat|burst)
    cmake --build build -j3 --target bench_net >/dev/null
    mode=$2
    [ "$mode" = processes ] && mode=moves
    if [ -n "${1:-}" ]; then build/bench/bench_net "$mode" "$1"; else build/bench/bench_net "$mode"; fi
    ;;
*)
    cmake --build build -j3 --target bench_round >/dev/null
    build/bench/bench_round "${1:-40}" ${2:-}
    ;;
esac
