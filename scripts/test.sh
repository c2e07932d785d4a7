#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: all labels in the
# normal build, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=${TILTORA_JOBS:-$(nproc)}
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root/scripts/build.sh" "$root/build-asan" -DTILTORA_SANITIZE=ON -DTILTORA_BUILD_BENCH=OFF
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -L unit)

# With clang on the machine, the fuzz targets are also built as real libFuzzer programs
# (every library instrumented) and each runs once over its corpus. Fuzzing for longer is
# done by hand: build-fuzz/fuzz/fuzz_<name> fuzz/corpus/<name> -max_total_time=600
if command -v clang++ >/dev/null 2>&1; then
    fuzz_targets=()
    for source in "$root"/fuzz/*_fuzz.cpp; do
        name=$(basename "$source" _fuzz.cpp)
        fuzz_targets+=("fuzz_$name")
    done
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILTORA_LIBFUZZER=ON -DTILTORA_WERROR=OFF \
        -DTILTORA_BUILD_BENCH=OFF
    cmake --build "$root/build-fuzz" -j "$jobs" --target "${fuzz_targets[@]}"
    for target in "${fuzz_targets[@]}"; do
        name=${target#fuzz_}
        "$root/build-fuzz/fuzz/$target" -runs=0 "$root/fuzz/corpus/$name"
    done
fi
