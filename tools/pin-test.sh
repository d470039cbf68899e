#!/bin/sh
# Runs one test again and again on a starved machine: the test's main thread alone on one CPU,
# every other thread of it on a second CPU shared with three busy loops. A test that waits by
# counting passes, or sleeps a fixed time, fails here; one that waits by the clock does not.
#
#   tools/pin-test.sh [options] BINARY FILTER   e.g. build/tests/test_lobby 'RelayTest.*'
#   tools/pin-test.sh [options] CTEST_NAME      e.g. lobby.RelayTest.ARelayedPlayerGetsWhatADirectPlayerGets
#
#   -n RUNS  how many runs (20)          -m CPU  the main thread's CPU (0)
#   -o CPU   the other threads' CPU (1)  -l N    busy loops beside the main thread too (0)
#   -z       the test's own threads (named as its program; not Qt's pooled ones, which the main
#            thread may wait for) at the lowest priority as well, so they wait far longer
#
# Prints every run's result, then how many passed; a failed run's output is kept in a file
# named on its line.
set -u
cd "$(dirname "$0")/.."

runs=20
main_cpu=0
other_cpu=1
main_load=0
starve=false
while getopts n:m:o:l:z opt; do
    case $opt in
    n) runs=$OPTARG ;;
    m) main_cpu=$OPTARG ;;
    o) other_cpu=$OPTARG ;;
    l) main_load=$OPTARG ;;
    z) starve=true ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

case $# in
1)  # A CTest name: <folder>.<suite>.<case>, run straight from the folder's test program.
    binary=build/tests/test_${1%%.*}
    filter=${1#*.} ;;
2)  binary=$1
    filter=$2 ;;
*)  sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
    exit 2 ;;
esac
[ -x "$binary" ] || { echo "no test program $binary" >&2; exit 2; }

export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d "${TMPDIR:-/tmp}/pin-test.XXXXXX")

busy=""
stop_busy() {
    for p in $busy; do kill "$p" 2>/dev/null; done
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
spin() {
    taskset -c "$1" sh -c 'while :; do :; done' &
    busy="$busy $!"
}
for _ in 1 2 3; do spin "$other_cpu"; done
k=0
while [ "$k" -lt "$main_load" ]; do spin "$main_cpu"; k=$((k + 1)); done

# Keeps the main thread on its CPU and moves every other thread, as it appears, to the busy one.
# A thread starts where its creator runs, so new ones are caught on the next look.
herd() {
    pid=$1
    moved=" "
    while kill -0 "$pid" 2>/dev/null; do
        name=$(cat /proc/"$pid"/comm 2>/dev/null)
        for task in /proc/"$pid"/task/*; do
            tid=${task##*/}
            [ "$tid" = "$pid" ] && continue
            case $moved in *" $tid "*) continue ;; esac
            taskset -p -c "$other_cpu" "$tid" >/dev/null 2>&1 || continue
            if $starve && [ "$(cat "$task/comm" 2>/dev/null)" = "$name" ]; then
                renice -n 19 -p "$tid" >/dev/null 2>&1
            fi
            moved="$moved$tid "
        done
        sleep 0.01
    done
}

passed=0
k=1
while [ "$k" -le "$runs" ]; do
    log=$logs/run$k.log
    taskset -c "$main_cpu" "$binary" --gtest_filter="$filter" >"$log" 2>&1 &
    pid=$!
    herd "$pid" &
    herder=$!
    wait "$pid"
    rc=$?
    wait "$herder"
    if [ "$rc" -eq 0 ] && grep -q '^\[  PASSED  \] [1-9]' "$log"; then
        passed=$((passed + 1))
        echo "run $k: passed ($(sed -n 's/^\[==========\] .* ran\. (\(.*\))$/\1/p' "$log"))"
        rm -f "$log"
    else
        echo "run $k: FAILED, see $log"
    fi
    k=$((k + 1))
done
rmdir "$logs" 2>/dev/null
echo "$binary $filter: $passed of $runs passed"
[ "$passed" -eq "$runs" ]
