#!/usr/bin/env bash
# End to end: the level editor of the real program under Xvfb, entered through the
# start-up test seam (TILTORA_TEST_STATE=editor). A ball, a wall and a finish are placed
# with the mouse and the tool keys, the play button starts a test play and leads back,
# F2 saves the level, F3 reads it back and F2 saves it again: both files hold the three
# objects and are the same text.
# The game runs in a scratch folder that links to the built game's pack and levels, so
# the saved level never lands in the build. Usage: editor_e2e.sh <path of
# build/game/tiltora>. Exits 77 (skipped) without xvfb-run or xdotool. Every wait is
# bounded; nothing is left running.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
e2e_on_failure() {
    echo "--- level ---"
    cat "$TILTORA_E2E_WORK/game/Levels/Edited Levels/editor.lev" 2>/dev/null || true
}
e2e_outside editor_e2e xvfb-run xdotool

# --- Inside the X server ------------------------------------------------------------------
mkdir -p "$work/game/Levels"
export TILTORA_TRACE="$work/trace.txt" TILTORA_TEST_STATE=editor
ln -s "$gamedir/Tiltora.dat" "$work/game/Tiltora.dat"
for file in "$gamedir"/Levels/*; do
    ln -s "$file" "$work/game/Levels/"
done
level="$work/game/Levels/Edited Levels/editor.lev"

traced() {
    [ "$(grep -c -- "$1" "$TILTORA_TRACE" 2>/dev/null || true)" -ge "$2" ]
}

cd "$work/game"
"$game" /w &
game_pid=$!
started+=("$game_pid")

wait_for 30 xdotool search --name '^Tiltora$' || fail "the game window did not appear"
window=$(xdotool search --name '^Tiltora$' | head -n 1)
wait_for 30 grep -q "FUNC:   gsLevelEditor.Init()" "$TILTORA_TRACE" || fail "the editor did not start"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The table of the 800 x 600 window from 13 above: 400 + 47.8 x, 300 - 47.8 y.
pixel_x() { awk -v v="$1" 'BEGIN { printf "%d", 400 + 47.78 * v + 0.5 }'; }
pixel_y() { awk -v v="$1" 'BEGIN { printf "%d", 300 - 47.78 * v + 0.5 }'; }

# A key held for a few frames, so that the frame's input sees it go down.
press() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
    sleep 0.1
}

click_at() {
    xdotool mousemove --window "$window" "$(pixel_x "$1")" "$(pixel_y "$2")"
    sleep 0.15
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.15
}

# A tool key, typed again (a few times, each bounded) until the editor says the tool is
# on: a key typed before the window has the keyboard focus is lost.
tool() {
    local attempt before
    before=$(grep -c "editor: tool $2\$" "$TILTORA_TRACE" || true)
    for attempt in 1 2 3 4; do
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        press "$1"
        if wait_for 3 traced "editor: tool $2\$" $((before + 1)); then
            return 0
        fi
    done
    fail "the key $1 did not choose $2"
}

# place <tool key> <tool name> <x1> <y1> <x2> <y2> <count of placed objects after it>
place() {
    tool "$1" "$2"
    shift
    shift
    click_at "$1" "$2"
    click_at "$3" "$4"
    wait_for 10 traced "editor: .* placed" "$5" || fail "nothing was placed"
}

place 1 "NEW BALL" -3 -3 -2.5 -3 1 # a ball of radius 0.5
place 2 "NEW LINE" -4 2 4 2 2      # a thin wall across the board
place 8 "NEW FINISH" 3 -3 4 -3 3   # a finish of radius 1
tool space MODIFY

# The play button at the bottom left: a test play of the placed objects, and back. The
# button acts on the press, which a window without the pointer over it would not see.
click_pixel() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.15
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.15
}
click_pixel 50 575
wait_for 10 traced "editor: test play" 1 || fail "the play button did not start a test play"
click_pixel 50 575
wait_for 10 traced "editor: editing" 1 || fail "the play button did not lead back to editing"

press F2
wait_for 10 traced "editor: saved" 1 || fail "F2 did not save"
[ -s "$level" ] || fail "no level file at $level"
first=$(cat "$level")
for expected in "ball -3.000000 -3.000000 0.500000 1.000000 0.000000" \
    "line -4.000000 2.000000 4.000000 2.000000" \
    "finish 3.000000 -3.000000 1.000000 1"; do
    grep -qx -- "$expected" "$level" || fail "the saved level lacks \"$expected\""
done
[ "$(head -n 2 "$level" | tail -n 1)" = "# Editor output file #" ] || fail "no editor header"

press F3
wait_for 10 traced "Level_Load(Levels/Edited Levels/editor.lev)" 2 || fail "F3 did not reload"
press F2
wait_for 10 traced "editor: saved" 2 || fail "the second F2 did not save"
[ "$(cat "$level")" = "$first" ] || fail "the reloaded level saved differently"
echo "editor: placed, saved, reloaded and saved the same level"

end_game_with_shift_escape
grep -q "FUNC:   gsLevelEditor.Close()" "$TILTORA_TRACE" || fail "the editor was not closed"
echo "editor: ok"
