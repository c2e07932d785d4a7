#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: all labels in the
# normal build, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root/scripts/build.sh" "$root/build-asan" -DTILTORA_SANITIZE=ON -DTILTORA_BUILD_BENCH=OFF
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -L unit)
