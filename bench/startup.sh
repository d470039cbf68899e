#!/bin/sh
# Times process start to the Login window on screen, against a bare Qt window, under Xvfb.
# Usage: bench/startup.sh [runs]   (needs xvfb; builds into build/)
set -e
cd "$(dirname "$0")/.."
runs=${1:-20}
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target bench_startup bench_bare_window >/dev/null
export XDG_CONFIG_HOME="$(mktemp -d)"   # leave the user's preferences alone
xvfb-run -a -s "-screen 0 1280x1024x24" python3 - "$runs" <<'PY'
import statistics, subprocess, sys, time
runs = int(sys.argv[1])
def median(cmd):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, check=True)
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)
bare = median(["build/bench/bench_bare_window"])
ours = median(["build/bench/bench_startup"])
print(f"bare Qt window: {bare:.1f} ms median of {runs}")
print(f"Login window:   {ours:.1f} ms median of {runs}  ({ours / bare:.2f}x)")
PY
