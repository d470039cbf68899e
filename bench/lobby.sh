#!/bin/sh
# A crowded lobby: the Login window (on Xvfb) online to a scripted lobby over 127.0.0.1 that lists
# the players in one write; how long after the last line the program is idle again, over runs.
# Usage: bench/lobby.sh [players] [runs]   (needs xvfb; builds into build/)
set -e
cd "$(dirname "$0")/.."
players=${1:-10000}
runs=${2:-5}
cmake -S . -B build >/dev/null
cmake --build build -j3 --target bench_lobby >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)"   # leave the user's preferences alone
xvfb-run -a -s "-screen 0 1280x1024x24" python3 - "$players" "$runs" <<'PY'
import re, statistics, subprocess, sys
players, runs = sys.argv[1], int(sys.argv[2])
idle, cpu = [], []
for _ in range(runs):
    out = subprocess.run(["build/bench/bench_lobby", players], check=True, capture_output=True, text=True).stdout
    print(out.strip())
    idle.append(float(re.search(r"idle again ([\d.]+) ms", out).group(1)))
    cpu.append(float(re.search(r"CPU ([\d.]+) ms", out).group(1)))
def span(v):
    return f"min {min(v):.1f}, median {statistics.median(v):.1f}, max {max(v):.1f}"
print(f"{players} players, {runs} runs: idle again after the last line (ms): {span(idle)}; main thread CPU (ms): {span(cpu)}")
print(f"goal: idle within 1000 ms; median / goal = {statistics.median(idle) / 1000:.2f}")
PY
