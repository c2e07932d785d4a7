#!/usr/bin/env bash
# End to end: the playing state of the real program under Xvfb, entered through the
# start-up test seam (TILTORA_TEST_STATE=play) on a level of the test's own whose ball
# starts inside its finish circle, so the run finishes without steering. The finished
# run must be stored (records file and replay store in the per-user folder) at chart
# position 1st; "Replay" in the finished menu plays it, a drag beside the timeline slows
# it down, a click on the timeline seeks back to its start, and the replay's end opens
# the replay-done menu. Then the first tutorial: its intro box, "Watch replay", the
# demonstration to its end, the outro box and "Play".
# The game runs in a scratch folder that links to the built game's pack. Usage:
# play_e2e.sh <path of build/game/tiltora>. Exits 77 (skipped) without xvfb-run or
# xdotool. Every wait is bounded; nothing is left running.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
e2e_outside play_e2e xvfb-run xdotool

# --- Inside the X server ------------------------------------------------------------------
mkdir -p "$work/game/Levels"
export TILTORA_TRACE="$work/trace.txt" TILTORA_TEST_STATE=play TILTORA_TEST_LEVEL="E2E Quick"
ln -s "$gamedir/Tiltora.dat" "$work/game/Tiltora.dat"
printf 'levelUID {00E2E001}\nball 0 0 0.28\nfinish 0 0 0.9 1\n' >"$work/game/Levels/E2E Quick.lev"

traced() {
    [ "$(grep -c -- "$1" "$TILTORA_TRACE" 2>/dev/null || true)" -ge "$2" ]
}

click_at() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.15
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.15
}

cd "$work/game"
"$game" /w &
game_pid=$!
started+=("$game_pid")

wait_for 30 xdotool search --name '^Tiltora$' || fail "the game window did not appear"
window=$(xdotool search --name '^Tiltora$' | head -n 1)
wait_for 30 grep -q "play test: level E2E Quick" "$TILTORA_TRACE" || fail "the level was not found"
wait_for 30 grep -q "gsGame: start mode 0, live play" "$TILTORA_TRACE" || fail "no live play"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# Countdown, a quarter second in the circle, a second before the pages.
wait_for 30 grep -q "gsGame: level finished" "$TILTORA_TRACE" || fail "the run did not finish"
grep -q "gsGame: run stored: .* local position 0, global position 0" "$TILTORA_TRACE" ||
    fail "the run is not the first of its charts"
records=$(find "$work/data" -name '*.rec' | head -n 1)
store=$(find "$work/data" -name '*.replayDB' | head -n 1)
[ -s "$records" ] || fail "no records file"
[ -s "$store" ] || fail "no replay store"
echo "play: finished, stored at 1st ($records)"

# "Replay", the first button of the finished menu (800 x 600, the in-game layout).
# Clicks are tried again while the menu still fades in (it takes no clicks until it stands).
for attempt in 1 2 3; do
    click_at 105 183
    if wait_for 5 grep -q "gsGame: start mode 3, watching a replay" "$TILTORA_TRACE"; then
        break
    fi
    [ "$attempt" -lt 3 ] || fail "\"Replay\" did not start the replay"
done
# The speed zone above the timeline's panel, right of the middle, once the menu has faded
# out: a drag to the left slows the replay down (the run is short: this leaves time for
# the seek).
wait_for 5 grep -q "gsGame: menu closed" "$TILTORA_TRACE" || fail "the menu did not close"
xdotool mousemove --window "$window" 489 536
sleep 0.15
xdotool mousedown 1
sleep 0.1
for step in 1 2 3 4 5; do
    xdotool mousemove_relative -- -30 0
    sleep 0.05
done
xdotool mouseup 1
wait_for 2 grep -q "gsGame: replay speed" "$TILTORA_TRACE" || fail "the drag changed no speed"
speed=$(grep "gsGame: replay speed" "$TILTORA_TRACE" | tail -n 1 | awk '{print $4}')
awk -v s="$speed" 'BEGIN { exit !(s < 1.0) }' || fail "the speed stayed at $speed"
# The timeline's left end (x0 = 400 - 675 / 2, the bar 560 to 576): back to the start.
click_at 70 568
wait_for 5 grep -q "gsGame: seek to 0.00 s" "$TILTORA_TRACE" || fail "the timeline click did not seek"
wait_for 30 grep -q "gsGame: replay ended" "$TILTORA_TRACE" || fail "the replay did not end"
echo "play: replay watched at speed $speed, seeked to its start, ended"

ended=0
for attempt in 1 2 3 4; do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key shift+Escape
    if wait_for 5 is_gone "$game_pid"; then
        ended=1
        break
    fi
    echo "Shift+Esc attempt $attempt: the game is still running"
done
[ "$ended" -eq 1 ] || fail "Shift+Esc did not end the game"
grep -q "FUNC:   gsGame.Close()" "$TILTORA_TRACE" || fail "the playing state was not closed"

# The first tutorial, for the same player (who has not finished it): the intro box,
# "Watch replay", the demonstration to its end, the outro box, "Play".
ln -s "$gamedir/Levels/01 Tutorial - Basic Controls.lev" "$work/game/Levels/"
export TILTORA_TEST_LEVEL="01 Tutorial - Basic Controls"
: >"$TILTORA_TRACE"
"$game" /w &
game_pid=$!
started+=("$game_pid")
wait_for 30 grep -q "gsGame: tutorial 0 box 1" "$TILTORA_TRACE" || fail "no intro box"
wait_for 30 xdotool search --name '^Tiltora$' || fail "the game window did not appear"
window=$(xdotool search --name '^Tiltora$' | head -n 1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
# The box's buttons on 800 x 600: "Watch replay" left, "Play" right, on the box's bottom.
for attempt in 1 2 3; do
    click_at 230 469
    if wait_for 5 grep -q "gsGame: start mode 3, watching a replay" "$TILTORA_TRACE"; then
        break
    fi
    [ "$attempt" -lt 3 ] || fail "\"Watch replay\" did not start the demonstration"
done
xdotool mousemove --window "$window" 700 300 # off the timeline and the buttons
wait_for 90 grep -q "gsGame: tutorial 0 box 2" "$TILTORA_TRACE" || fail "no outro box"
grep -q "gsGame: run stored" "$TILTORA_TRACE" && fail "the demonstration stored a run"
for attempt in 1 2 3; do
    click_at 621 399
    if wait_for 5 grep -q "gsGame: start mode 2, live play" "$TILTORA_TRACE"; then
        break
    fi
    [ "$attempt" -lt 3 ] || fail "\"Play\" did not start live play"
done
echo "play: tutorial intro, demonstration, outro, play"
for attempt in 1 2 3 4; do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key shift+Escape
    if wait_for 5 is_gone "$game_pid"; then
        break
    fi
done
is_gone "$game_pid" || fail "Shift+Esc did not end the game"
echo "play: ok"
