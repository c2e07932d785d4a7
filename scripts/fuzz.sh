#!/usr/bin/env bash
# Fuzzes every target (or the ones named) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer for a given time each, several at once.
#
#   scripts/fuzz.sh [-t seconds] [-j parallel] [-B build-dir] [target...]
#
#   -t  seconds per target (default 60); -j  targets run at the same time (default: the
#   number of processors, at most 4); -B  the libFuzzer build tree (default build-fuzz,
#   configured and built here with clang). Targets are the names of fuzz/<name>_fuzz.cpp.
#
# Each run starts from the seed corpus (fuzz/corpus/<name>) and the inputs that once
# crashed the target (fuzz/crashes/<name>); what the fuzzer finds goes to
# <build-dir>/fuzz-runs/<name>/ (corpus/, log, and crash-*/leak-*/timeout-* files), never
# into the source tree. A finding is added by hand: copy the crash file into
# fuzz/crashes/<name>/ with a name that says what it is, mend the code, and the `fuzz`
# tests replay it from then on.
#
# Exits 1 when any target found a crash, a leak, a timeout or undefined behaviour; the
# summary names the file. The number of inputs each target ran is printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
parallel=$(nproc)
((parallel > 4)) && parallel=4
build="$root/build-fuzz"
while getopts "t:j:B:" option; do
    case $option in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    B) build=$OPTARG ;;
    *)
        sed -n '2,10p' "$0"
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))

targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in "$root"/fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" _fuzz.cpp)")
    done
fi

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: libFuzzer needs clang++" >&2
    exit 2
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTILTORA_LIBFUZZER=ON -DTILTORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Undefined behaviour and leaks end a run like a crash; the build makes UBSan abort too.
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"

runs="$build/fuzz-runs"
run_one() {
    local name=$1
    local out="$runs/$name"
    mkdir -p "$out/corpus"
    local inputs=("$out/corpus" "$root/fuzz/corpus/$name")
    [[ -d "$root/fuzz/crashes/$name" ]] && inputs+=("$root/fuzz/crashes/$name")
    # -timeout: one input running this long is a finding (a hang), not a slow machine.
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$out/" "${inputs[@]}" >"$out/log" 2>&1
}

mkdir -p "$runs"
for name in "${targets[@]}"; do
    rm -f "$runs/$name"/crash-* "$runs/$name"/leak-* "$runs/$name"/timeout-* \
        "$runs/$name"/oom-* "$runs/$name/status"
done
echo "fuzzing ${#targets[@]} targets for ${seconds} s each, $parallel at a time"
running=0
for name in "${targets[@]}"; do
    if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
    fi
    (
        status=0
        run_one "$name" || status=$?
        echo "$status" >"$runs/$name/status"
    ) &
    running=$((running + 1))
done
wait

failed=0
for name in "${targets[@]}"; do
    out="$runs/$name"
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -1)
    findings=$(find "$out" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) -printf '%f ' 2>/dev/null)
    status=$(cat "$out/status" 2>/dev/null || echo "?")
    if [[ "$status" != 0 || -n "$findings" ]]; then
        failed=1
        echo "FAIL  $name: exit $status, ${executed:-?} inputs, ${findings:-no file} (see $out/log)"
    else
        echo "ok    $name: ${executed:-?} inputs"
    fi
done
exit $failed
