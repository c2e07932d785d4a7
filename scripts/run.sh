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
# The program starts, but the loading screen and the menus are still to come: it says so
# in a message box and ends. The game cannot be played yet.
echo "Note: the game cannot be played yet - this build has no menus; the program says so and ends."
cd "$root/build/game"
exec ./tiltora /w
