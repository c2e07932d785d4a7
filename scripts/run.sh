#!/usr/bin/env bash
# Sets up the machine, builds the game and its data, and starts it windowed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"

game="$root/build/game/tiltora"
if [ ! -x "$game" ]; then
    echo "The libraries, tools and tests are built, but the game program itself is not part of"
    echo "this build yet, so there is nothing to start. Run scripts/test.sh to exercise what exists."
    exit 1
fi
cd "$root/build/game"
exec ./tiltora /w
