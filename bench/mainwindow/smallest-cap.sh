#!/bin/sh
# The smallest cap on the address space (prlimit --as) under which the window
# starts, loads the model and slices it through clicks, bisected to 5 MB; each
# cap runs twice. Needs a display (run under xvfb-run).
# Usage: smallest-cap.sh PROBE [MODEL] [LOW_MB HIGH_MB]
probe=$1 model=$2 low=${3:-500} high=${4:-6000}
works() {
    for run in 1 2; do
        home=$(mktemp -d)
        HOME=$home prlimit --as=$(($1 * 1000000)) "$probe" $model >"$home/out" 2>&1
        rc=$?
        tail -1 "$home/out" | sed "s/^/  $1 MB run $run: rc $rc: /"
        rm -rf "$home"
        [ $rc -eq 0 ] || return 1
    done
}
works "$high" || { echo "does not work at $high MB"; exit 1; }
while [ $((high - low)) -gt 5 ]; do
    mid=$(((low + high) / 2))
    if works "$mid"; then high=$mid; else low=$mid; fi
done
echo "smallest cap: $high MB"
