#!/bin/sh
# Times process start to the Login window on screen, against a bare Qt window, under Xvfb: after
# a warm-up of each, the two run in turn (bare, program, bare, program ...), so load from other
# work on the machine falls on both alike.
# Usage: bench/startup.sh [pairs] [warm-up runs]   (needs xvfb; builds into build/)
set -e
cd "$(dirname "$0")/.."
pairs=${1:-20}
warm=${2:-3}
cmake -S . -B build >/dev/null
cmake --build build -j3 --target bench_startup bench_bare_window >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)"   # leave the user's preferences alone
xvfb-run -a -s "-screen 0 1280x1024x24" python3 - "$pairs" "$warm" <<'PY'
import statistics, subprocess, sys, time
pairs, warm = int(sys.argv[1]), int(sys.argv[2])
bare_cmd, ours_cmd = ["build/bench/bench_bare_window"], ["build/bench/bench_startup"]
def once(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, check=True)
    return (time.perf_counter() - t) * 1000
for _ in range(warm):
    once(bare_cmd)
    once(ours_cmd)
bare, ours, ratio = [], [], []
for _ in range(pairs):
    b = once(bare_cmd)
    o = once(ours_cmd)
    bare.append(b)
    ours.append(o)
    ratio.append(o / b)
def span(v, unit=" ms"):
    return f"min {min(v):.1f}{unit}, median {statistics.median(v):.1f}{unit}, max {max(v):.1f}{unit}"
print(f"{pairs} pairs in turn after {warm} warm-up runs of each")
print(f"bare Qt window: {span(bare)}")
print(f"Login window:   {span(ours)}")
print(f"ratio of each pair: min {min(ratio):.2f}x, median {statistics.median(ratio):.2f}x, max {max(ratio):.2f}x"
      f"; medians {statistics.median(ours) / statistics.median(bare):.2f}x (goal: 1.5x)")
PY
