#!/bin/sh
# A peer streaming valid lines over 127.0.0.1 as fast as the socket takes them, reading every
# reply: how much the receiving process grows (a host with its table shown, or the stand-in lobby).
# The last five cases flood the stand-in lobby (a program of its own) with the program itself
# online there, hosting or only in the lobby: does it stay online, and what does an honest player
# wait meanwhile.
# Usage: bench/flood.sh [case [flooders]]
#   case: chat, empty, usr2, steady, lobby-junk, lobby-chat, lobby-page-host, lobby-chat-host,
#         lobby-chat-idle, relay-hold, relay-chat; all by default
#   flooders: connections flooding at once in the last five cases, each from a loopback address
#         of its own (1 by default; relay-hold always 1)
# Builds into build/.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake --build build -j3 --target bench_net >/dev/null
build/bench/bench_net flood ${1:-} ${2:-}
