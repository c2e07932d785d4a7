#!/usr/bin/env bash
# Runs the end-to-end start-up test many times in a row, to show that it waits for what
# it needs rather than for a time that a busy machine may not keep. Meant to run beside
# a load: a parallel build, or the busy loops --load starts here.
# Usage: startup_e2e_loop.sh <path of build/game/tiltora> [runs (20)] [--load <busy loops>]
# Prints each run's result and "passed P/N"; exits 1 when any run failed, and keeps the
# output of failed runs in $TMPDIR/tiltora_e2e_loop.*.
set -uo pipefail

here=$(dirname "$(readlink -f "$0")")
game=${1:?usage: startup_e2e_loop.sh <tiltora> [runs] [--load <busy loops>]}
runs=${2:-20}
load=0
if [ "${3:-}" = "--load" ]; then
    load=${4:?--load needs a number of busy loops}
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/tiltora_e2e_loop.XXXXXX")
busy=()
stop_load() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_load EXIT
for ((i = 0; i < load; i++)); do
    bash -c 'while :; do :; done' &
    busy+=("$!")
done

passed=0
for ((run = 1; run <= runs; run++)); do
    start=$(date +%s.%N)
    if bash "$here/startup_e2e.sh" "$game" >"$logs/run_$run.txt" 2>&1; then
        passed=$((passed + 1))
        result=pass
        rm -f "$logs/run_$run.txt"
    else
        result="FAIL (output kept in $logs/run_$run.txt)"
    fi
    seconds=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }')
    echo "run $run: $result in $seconds s (load $(cut -d' ' -f1 /proc/loadavg))"
done
echo "passed $passed/$runs"
[ "$passed" -eq "$runs" ] && rmdir "$logs" 2>/dev/null
[ "$passed" -eq "$runs" ]
