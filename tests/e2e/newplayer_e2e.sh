#!/usr/bin/env bash
# End to end: a new player's first steps with the shipped game data, under Xvfb, driven
# with xdotool as a player would (pointer and keys only, no test state).
#   1. The shipped game folder, a fresh home: the loading screen, the welcome screen, a
#      name typed and Enter, the main frame on the level browser; a click on the first
#      tutorial's row opens its intro box; "Watch replay" plays the demonstration with
#      its hints, the outro box follows and "Play" starts live play.
#   2. The shipped levels and one level of the test's own ("00 E2E Corner": its finish
#      lies in a corner, so the ball ends there under any tilt towards that corner). The
#      next run opens on the browser; a click on that row starts the level; after the
#      countdown one long mouse motion towards the corner, then the mouse held still,
#      finishes it. The finished page shows the local position "1st"; the records file
#      and the replay store are written, and the stored replay, played back by the
#      headless runner, reaches the finished page's time. "Replay" plays the run, a drag
#      on the speed zone slows it, a click on the timeline seeks to its start; at its end
#      "Back" returns to the browser, which shows the level finished and one more level
#      open (as the shipped levels on disk and the unlock rule say).
# The first tutorial cannot be finished this way: it has no wall near its finish, so a
# held tilt carries the ball through the circle and on to a wall, and only tilts changed
# at the right moments stop it inside (the demonstration does that).
# Screenshots are kept in ./newplayer_e2e_shots. Usage:
#   newplayer_e2e.sh <build/game/tiltora> <tiltora_headless> <storereplay>
# Exits 77 (skipped) without xvfb-run, xdotool or import. Every wait is bounded.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
if [ "${1:-}" != "--inside" ]; then
    export TILTORA_E2E_SHOTS="$PWD/newplayer_e2e_shots"
    TILTORA_E2E_HEADLESS=$(readlink -f "${2:?usage: newplayer_e2e.sh <tiltora> <tiltora_headless> <storereplay>}")
    TILTORA_E2E_STOREREPLAY=$(readlink -f "${3:?usage: newplayer_e2e.sh <tiltora> <tiltora_headless> <storereplay>}")
    export TILTORA_E2E_HEADLESS TILTORA_E2E_STOREREPLAY
    rm -rf "$TILTORA_E2E_SHOTS"
    mkdir -p "$TILTORA_E2E_SHOTS"
fi
e2e_outside newplayer_e2e xvfb-run xdotool import

# --- Inside the X server ------------------------------------------------------------------
shots="$TILTORA_E2E_SHOTS"
row_pitch=68 # the level browser's rows

# The last traced line that holds the text.
last_line() { grep -F -- "$1" "$TILTORA_TRACE" | tail -n 1; }
# click_until <x> <y> <trace text> <count>: a click, again while the screen still fades
# in and takes none.
click_until() {
    local attempt
    for attempt in 1 2 3; do
        click "$1" "$2"
        if wait_for 5 traced_count "$3" "$4"; then
            return 0
        fi
    done
    return 1
}

# What a game folder gives a new player at the root: folders first, then the levels by
# name; three levels plus one per folder and one per finished level are open.
root_folders() { find -L "$1/Levels" -mindepth 1 -maxdepth 1 -type d | wc -l; }
root_levels() { find -L "$1/Levels" -mindepth 1 -maxdepth 1 -iname '*.lev' | wc -l; }
first_locked() { # first_locked <game folder> <levels finished at the root>
    local folders levels open
    folders=$(root_folders "$1")
    levels=$(root_levels "$1")
    open=$((3 + $2))
    if [ "$levels" -gt "$open" ]; then echo $((folders + open)); else echo -1; fi
}
# The screen point of a browser row from the trace line of the rows at rest (row 0's point).
row_point() { # row_point <browser trace line> <row>
    local x y
    read -r x y < <(echo "$1" | point_of)
    echo "$x $((y + $2 * row_pitch))"
}

# --- 1. The shipped game: welcome, name, the first tutorial ---------------------------------
folders=$(root_folders "$gamedir")
first_level=$(find "$gamedir/Levels" -mindepth 1 -maxdepth 1 -iname '*.lev' -printf '%f\n' |
    LC_ALL=C sort | head -n 1)
grep -qi 'levelUID {5968165F}' "$gamedir/Levels/$first_level" ||
    fail "the first level at the root ($first_level) is not the first tutorial"

export TILTORA_TRACE="$work/trace_tutorial.txt"
start_game "$gamedir"
loading_to_welcome
new_player_from_welcome "Nova Player" 02_welcome
case "$root" in
*", first locked $(first_locked "$gamedir" 0),"*) ;;
*) fail "the browser does not open three levels and one per folder to a new player" ;;
esac
wait_for 10 traced "browser: at rest" || fail "the browser did not come to rest"
shot 03_browser

read -r x y < <(row_point "$(last_line "browser: at rest")" "$folders")
click_until "$x" "$y" "gsGame: tutorial 0 box 1" 1 || fail "the tutorial's row opened no intro box"
wait_for 5 traced "gsGame: start mode 0" || fail "the row did not start the level in the normal mode"
box=$(last_line "gsGame: box buttons")
echo "$box"
sleep 1 # the game's fade-in
shot 04_tutorial_intro

watch=$(echo "$box" | sed -E "s/.*'Watch replay' at \(([0-9]+), ([0-9]+)\).*/\1 \2/")
read -r x y <<<"$watch"
click_until "$x" "$y" "gsGame: start mode 3, watching a replay" 1 ||
    fail "\"Watch replay\" did not start the demonstration"
xdotool mousemove --window "$window" 700 300 # off the timeline and the buttons
for hint in 0 1 2 3; do
    wait_for 30 traced "gsGame: hint $hint shown" || fail "hint $hint was not shown"
    shot "05_demonstration_hint_$hint"
done
echo "tutorial: $(grep -cF 'gsGame: hint' "$TILTORA_TRACE") hints shown"
wait_for 30 traced "gsGame: tutorial 0 box 2" || fail "the demonstration's end opened no outro box"
traced "gsGame: run stored" && fail "the demonstration stored a run"
box=$(last_line "gsGame: box buttons")
echo "$box"
sleep 0.5 # the box fades in over the frozen frame
shot 06_tutorial_outro
read -r x y < <(echo "$box" | point_of) # "Play", the right button
click_until "$x" "$y" "gsGame: start mode 2, live play" 1 || fail "\"Play\" did not start live play"
wait_for 10 traced_count "gsGame: countdown over" 2 || fail "live play did not begin"
shot 07_tutorial_live
end_game_with_shift_escape
echo "tutorial: intro, demonstration, outro, play: ok"

# --- 2. A level of the test's own through the browser: steered to a finish ------------------
game2="$work/game"
mkdir -p "$game2/Levels"
for entry in "$gamedir"/*; do
    [ "$(basename "$entry")" = Levels ] || ln -s "$entry" "$game2/"
done
for entry in "$gamedir"/Levels/*; do
    ln -s "$entry" "$game2/Levels/"
done
level="00 E2E Corner"
# The ball starts in the middle; the finish holds the corner the tilt right-down rolls to.
printf 'levelUID {00E2E0C1}\nball -1 0 0.28\nfinish 4.3 -4.3 0.9 1\n' >"$game2/Levels/$level.lev"

export TILTORA_TRACE="$work/trace_play.txt"
start_game "$game2"
wait_for 60 traced "gsMenu: main frame" || fail "the next run did not open on the main frame"
wait_for 10 traced "browser: folder ''" || fail "the main frame did not open on the browser"
root=$(trace_line "browser: folder ''")
echo "$root"
locked_before=$(first_locked "$game2" 0)
case "$root" in
*", first locked $locked_before,"*) ;;
*) fail "the browser's first locked row is not $locked_before" ;;
esac
traced "browser: finished items: none" || fail "a level shows finished before any was played"
wait_for 10 traced "browser: at rest" || fail "the browser did not come to rest"
shot 08_browser_before

read -r x y < <(row_point "$(last_line "browser: at rest")" "$folders")
click_until "$x" "$y" "gsGame: start mode 0, live play" 1 || fail "the level's row did not start it"
traced "gsGame: tutorial" && fail "the test level was taken for a tutorial"
# The pointer stays on the row it clicked; the board starts level. Once the countdown
# is over, one long motion right and down to near the window's corner tilts the board
# towards the finish's corner, and the mouse is then held still.
wait_for 30 traced "gsGame: countdown over" || fail "the countdown did not end"
xdotool windowfocus --sync "$window" 2>/dev/null || true
room=$((800 - 20 - x < 600 - 20 - y ? 800 - 20 - x : 600 - 20 - y))
[ "$room" -ge 120 ] || fail "the row at ($x, $y) leaves no room to steer"
for step in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- $((room / 6)) $((room / 6))
    sleep 0.05
done
shot 09_steering
wait_for 40 traced "gsGame: level finished" || fail "the steered ball did not finish"
stored=$(last_line "gsGame: run stored:")
echo "$stored"
case "$stored" in
*"local position 0,"*) ;;
*) fail "the run is not the first of its local chart" ;;
esac
wait_for 10 traced "finished page:" || fail "the finished page did not open"
page=$(last_line "finished page:")
echo "$page"
case "$page" in
*", local 1st,"*) ;;
*) fail "the finished page does not show 1st" ;;
esac
page_time=$(echo "$page" | sed -E "s/.*'Time:  ([^']*)'.*/\1/")
sleep 1 # the pages fade in over the frozen frame
shot 10_finished_page

records=$(find "$work/data" -name "$level*.rec" | head -n 1)
store=$(find "$work/data" -name "$level*.replayDB" | head -n 1)
[ -s "$records" ] || fail "no records file for the level"
[ -s "$store" ] || fail "no replay store for the level"
"$TILTORA_E2E_STOREREPLAY" "$store" "$work/run.trpl" || fail "the stored replay cannot be read"
played=$("$TILTORA_E2E_HEADLESS" "$game2/Levels/$level.lev" --replay "$work/run.trpl" --quiet) ||
    fail "the headless runner refused the stored replay: $played"
echo "$played"
echo "$played" | grep -qx "final-time: $page_time" ||
    fail "the stored replay does not end at the finished page's time $page_time"
echo "play: finished in $page_time at 1st, stored, and the stored replay ends there"

wait_for 10 traced "game menu: 'Replay'" || fail "the finished menu did not come to rest"
read -r x y < <(last_line "game menu: 'Replay'" | point_of)
click_until "$x" "$y" "gsGame: start mode 3, watching a replay" 1 || fail "\"Replay\" did not start"
timeline=$(last_line "gsGame: seek zone")
echo "$timeline"
# The seek zone's left end (before the bar's first second) seeks to the start.
read -r seek_x seek_y < <(echo "$timeline" | sed -E 's/.*zone x ([0-9]+) to [0-9]+ at y ([0-9]+),.*/\1 \2/')
seek_x=$((seek_x + 2))
read -r speed_x speed_y < <(echo "$timeline" | point_of)
wait_for 10 traced "gsGame: menu closed" || fail "the menu did not close"
# A drag to the left on the speed zone slows the replay (and leaves time for the seek).
drag_x "$speed_x" "$speed_y" -150
wait_for 3 traced "gsGame: replay speed" || fail "the drag changed no speed"
speed=$(last_line "gsGame: replay speed" | awk '{print $4}')
awk -v s="$speed" 'BEGIN { exit !(s < 1.0) }' || fail "the speed stayed at $speed"
xdotool mousemove --window "$window" "$seek_x" "$seek_y"
sleep 0.15
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
wait_for 5 traced "gsGame: seek to 0.00 s" || fail "the timeline click did not seek to the start"
shot 11_replay_timeline
wait_for 60 traced "gsGame: replay ended" || fail "the replay did not end"
echo "play: replay at speed $speed, seeked to its start, ended"

wait_for 10 traced_count "game menu: 'Back'" 2 || fail "the replay-done menu did not come to rest"
sleep 0.5
shot 12_replay_done
read -r x y < <(last_line "game menu: 'Back'" | point_of)
click_until "$x" "$y" "browser: folder ''" 2 || fail "\"Back\" did not return to the browser"
root=$(last_line "browser: folder ''")
echo "$root"
locked_after=$(first_locked "$game2" 1)
[ "$locked_after" -eq $((locked_before + 1)) ] || [ "$locked_before" -eq -1 ] ||
    fail "the catalogue should open one more level ($locked_before, $locked_after)"
case "$root" in
*", first locked $locked_after,"*) ;;
*) fail "the browser's first locked row is not $locked_after after the finish" ;;
esac
last_line "browser: finished items:" | grep -qx ".*browser: finished items: $folders" ||
    fail "the browser does not show the level (item $folders) finished"
wait_for 10 traced_count "browser: at rest" 2 || fail "the browser did not come to rest"
shot 13_browser_after
end_game_with_shift_escape
echo "newplayer: ok"
