#!/bin/bash
# The window after a stopped slice, two builds in turn: each round runs the
# stop-still benchmark of build A, then of build B, with the load noted, and
# the medians of every stop of each build come last.
#   xvfb-run is started per run; under a loaded machine read the ratios.
#   bench/mainwindow/stop_still.sh OLD/bin/mainwindow_stop_still_bench NEW/bin/mainwindow_stop_still_bench [rounds [stops [levels]]]
set -u
a=$1 b=$2 rounds=${3:-4} stops=${4:-3} levels=${5:-449}
out=$(mktemp -d)
for r in $(seq 1 "$rounds"); do
    for side in a b; do
        bin=${!side}
        echo "== round $r $side ($bin) $(uptime | sed 's/.*load/load/')"
        xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" "$stops" "$levels" 2>&1 | grep '^stop' | tee -a "$out/$side"
    done
done
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
for side in a b; do
    printf '%s: %s stops' "$side" "$(wc -l < "$out/$side")"
    for field in still_ms cpu_ms drag1_ms drag2_ms faults1; do
        printf '  %s %s' "$field" "$(awk -v f="$field" '{for (i = 1; i < NF; ++i) if ($i == f) print $(i + 1)}' "$out/$side" | median)"
    done
    echo
done
echo "load at the end: $(uptime | sed 's/.*load/load/')"
rm -r "$out"
