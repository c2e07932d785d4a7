#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: all labels in the
# normal build, then the unit and fuzz tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the start-up's threads under ThreadSanitizer, then a short
# libFuzzer run of every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=${TILTORA_JOBS:-$(nproc)}
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root/scripts/build.sh" "$root/build-asan" -DTILTORA_SANITIZE=ON -DTILTORA_BUILD_BENCH=OFF
# The fuzz corpora too: every input that once crashed a reader is replayed where the
# sanitizers see it. Undefined behaviour stops a test rather than printing a report.
(cd "$root/build-asan" &&
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j "$jobs" -L 'unit|fuzz')

# The start-up's threads under ThreadSanitizer: the loading screen against the real
# loader thread and its held-job phases (frontend), the platform's threads, mutexes and
# waits (platform). Only these two test programs are built; any report fails the run.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTILTORA_SANITIZE_THREAD=ON -DTILTORA_BUILD_BENCH=OFF
cmake --build "$root/build-tsan" -j "$jobs" --target platform_tests frontend_tests
for program in platform_tests frontend_tests; do
    (cd "$root/build-tsan/tests" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "./$program")
done

# With clang on the machine, the fuzz targets are also built as real libFuzzer programs
# (every library instrumented) and each is fuzzed for a short while, starting from its
# corpus and its crash files; a finding fails the run. Longer runs by hand:
# scripts/fuzz.sh -t 1800
if command -v clang++ >/dev/null 2>&1; then
    "$root/scripts/fuzz.sh" -t "${TILTORA_CI_FUZZ_SECONDS:-30}"
fi
