#!/bin/sh
# A peer streaming valid lines over 127.0.0.1 as fast as the socket takes them, reading every
# reply: how much the receiving process grows (a host with its table shown, or the stand-in lobby).
# Usage: bench/flood.sh [case]   (chat, empty, usr2, steady, lobby-junk, lobby-chat; all by default;
#                                 builds into build/)
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake --build build -j3 --target bench_net >/dev/null
build/bench/bench_net flood ${1:-}
