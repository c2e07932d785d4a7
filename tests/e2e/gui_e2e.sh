#!/usr/bin/env bash
# End to end: the GUI test state of the real program under Xvfb, driven by X input.
# A click types into a field, a drag moves a scroll bar, a button opens the file dialog and
# Escape cancels it; the trace shows the GUI messages each step produced. Shift+Esc ends.
# Usage: gui_e2e.sh <path of build/game/tiltora>. Exits 77 (skipped) without xvfb-run or
# xdotool. Every wait is bounded; nothing is left running.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
e2e_outside gui_e2e xvfb-run xdotool

# --- Inside the X server ------------------------------------------------------------------
export TILTORA_TRACE="$work/trace_gui.txt"

traced() {
    grep -q -- "$1" "$TILTORA_TRACE"
}

# Repeats an action (each bounded) until the trace shows what it should: an input sent
# before the window had the focus, or between two frames of a loaded machine, is lost.
act_until() {
    local expected=$1
    shift
    for attempt in 1 2 3 4; do
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        "$@"
        if wait_for 5 traced "$expected"; then
            return 0
        fi
        echo "attempt $attempt: no '$expected' yet"
    done
    fail "no '$expected' in the trace"
}

cd "$gamedir"
TILTORA_TEST_STATE=gui "$game" /w &
game_pid=$!
started+=("$game_pid")

wait_for 30 xdotool search --name '^Tiltora$' || fail "the game window did not appear"
window=$(xdotool search --name '^Tiltora$' | head -n 1)
wait_for 30 traced "FUNC:   gsGuiTest.Init()" || fail "the GUI test state did not start"
wait_for 30 traced "gsGuiTest frame 5$" || fail "no frames were drawn"

# A click held for a few frames: the game reads the buttons once a frame, so a press and
# release between two frames would be no click at all.
click_at() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}

# 1. A click on the field gives it the focus; typed text reaches it.
click_field_and_type() {
    click_at 150 185
    sleep 0.2
    xdotool type --delay 60 "hello"
}
act_until "GUI field text 'hello'" click_field_and_type
traced "GUI GM_CHANGED" || fail "the field sent no GM_CHANGED"
echo "field: ok"

# 2. Dragging the scroll bar's thumb down moves its position.
drag_bar() {
    xdotool mousemove --window "$window" 515 110
    sleep 0.1
    xdotool mousedown 1
    for y in 150 200 250 300 350; do
        sleep 0.1
        xdotool mousemove --window "$window" 515 "$y"
    done
    sleep 0.2
    xdotool mouseup 1
}
act_until "GUI scroll position" drag_bar
echo "scroll bar: ok ($(grep -c 'GUI scroll position' "$TILTORA_TRACE") position changes)"

# 3. The button opens the file dialog; Escape cancels it.
act_until "GUI button pressed" click_at 180 120
traced "GUI GM_COMMAND" || fail "the button sent no GM_COMMAND"
traced "GUI file dialog open" || fail "the file dialog did not open"
act_until "GUI file dialog cancelled" xdotool key Escape
traced "GUI GM_DIALOG_CANCEL" || fail "the dialog sent no GM_DIALOG_CANCEL"
echo "file dialog: ok"

# 4. Shift+Esc ends the program cleanly.
end_game_with_shift_escape
traced "FUNC:   gsGuiTest.Close()" || fail "the state was not closed"
echo "gui: ok"
