#!/bin/sh
# SIGKILLs slice_bench runs at random moments and tells what each left in
# its output folder: the earlier job, the whole new job, or anything else
# (listed; the script then ends with status 1). It also counts the runs that
# left the folder's modification time changed along with the earlier job.
# Each kill lands uniformly within 1.2 times a whole run's time.
# Usage: kill_runs.sh BIN_DIR [RUNS (200)] [SEED (1)]
bin=$1 runs=${2:-200} seed=${3:-1}
[ -x "$bin/slice_bench" ] || { echo "usage: kill_runs.sh BIN_DIR [RUNS] [SEED]" >&2; exit 2; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/out" "$work/tmp"

# A sphere of 20,000 triangles, in ASCII STL.
awk 'BEGIN {
    pi = atan2(0, -1); n = 100; r = 40
    print "solid sphere"
    for (i = 0; i < n; i++) for (j = 0; j < n; j++) {
        for (k = 0; k < 4; k++) {
            t = pi * (i + (k == 1 || k == 2)) / n; p = 2 * pi * (j + (k >= 2)) / n
            x[k] = r * sin(t) * cos(p); y[k] = r * sin(t) * sin(p); z[k] = r * cos(t)
        }
        split("0 1 2 0 2 3", v, " ")
        for (f = 0; f < 2; f++) {
            print "facet normal 0 0 0"; print "outer loop"
            for (m = 1; m <= 3; m++) { q = v[f * 3 + m]; printf "vertex %.6f %.6f %.6f\n", x[q], y[q], z[q] }
            print "endloop"; print "endfacet"
        }
    }
    print "endsolid sphere"
}' >"$work/sphere.stl"

earlier='; the earlier job'
slice() { TMPDIR=$work/tmp "$bin/slice_bench" KV520 PLA "$1" "$work/sphere.stl" >/dev/null 2>"$work/err"; }

start=$(date +%s%N)
slice "$work/whole.gcode" || { cat "$work/err"; exit 1; }
whole_ms=$((($(date +%s%N) - start) / 1000000))
slice "$work/again.gcode" && cmp -s "$work/whole.gcode" "$work/again.gcode" \
    || { echo "two whole runs give different jobs: a killed run's job cannot be told whole" >&2; exit 1; }
rm -f "$work/again.gcode"
window_ms=$((whole_ms * 12 / 10))
echo "a whole run takes $whole_ms ms; kills land within $window_ms ms"

old=0 new=0 other=0 killed=0 touched=0 data=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    echo "$earlier" >"$work/out/job.gcode"
    touch -d '2001-09-09 01:46:40' "$work/out"
    mtime=$(stat -c %y "$work/out")
    delay=$(awk -v s="$seed" -v i="$i" -v w="$window_ms" 'BEGIN { srand(s * 100003 + i); printf "%.3f", rand() * w / 1000 }')
    TMPDIR=$work/tmp "$bin/slice_bench" KV520 PLA "$work/out/job.gcode" "$work/sphere.stl" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? -eq 137 ] && killed=$((killed + 1))
    left=$(ls -A "$work/out")
    if [ "$left" = job.gcode ] && [ "$(cat "$work/out/job.gcode")" = "$earlier" ]; then
        old=$((old + 1))
        [ "$(stat -c %y "$work/out")" = "$mtime" ] || touched=$((touched + 1))
    elif [ "$left" = job.gcode ] && cmp -s "$work/out/job.gcode" "$work/whole.gcode"; then
        new=$((new + 1))
    else
        other=$((other + 1))
        echo "run $i, killed after $delay s, left: $(echo $left)"
    fi
    # A killed run's data folder, in its TMPDIR: nothing of the output's folder.
    [ -n "$(ls -A "$work/tmp")" ] && data=$((data + 1))
    rm -rf "$work/out" "$work/tmp"
    mkdir "$work/out" "$work/tmp"
done
echo "runs: $runs, killed before their end: $killed"
echo "left the earlier job: $old (its folder's time changed in $touched)"
echo "left the whole new job: $new"
echo "left anything else: $other"
echo "left their data folder in TMPDIR: $data"
[ "$other" -eq 0 ] && [ "$touched" -eq 0 ]
