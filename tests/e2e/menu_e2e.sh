#!/usr/bin/env bash
# End to end: a new player's first run through the menus, under Xvfb, driven with xdotool.
#   1. First run: the loading screen (its orange at a pixel), the welcome screen with the
#      New Player page, a name typed and Enter, the main frame on "Play" with the folders
#      and the levels a new player may start (checked against the shipped levels), a
#      chapter and "[ Back ]", then Exit and "  Yes  ": exit 0 with the player saved.
#   2. The next run opens on the main frame; the help page, the players page and the delete
#      page (answered "No") are shown; on the options page invert mouse is turned on, auto
#      sync cycled from Daily to Off and the sound volume moved.
#   3. A third run finds those options as they were left.
#   4. Shift+Esc while loading ends the run cleanly.
# Screenshots are kept in ./menu_e2e_shots. Usage: menu_e2e.sh <path of build/game/tiltora>.
# Exits 77 (skipped) without xvfb-run or xdotool. Every wait is bounded.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
if [ "${1:-}" != "--inside" ]; then
    export TILTORA_E2E_SHOTS="$PWD/menu_e2e_shots"
    rm -rf "$TILTORA_E2E_SHOTS"
    mkdir -p "$TILTORA_E2E_SHOTS"
fi
e2e_outside menu_e2e xvfb-run xdotool import

# --- Inside the X server ------------------------------------------------------------------
shots="$TILTORA_E2E_SHOTS"
settings="$XDG_DATA_HOME/Dremvo Interactive/Tiltora to Win/Tiltora.cfg"

# What the shipped levels give a new player at the root: the folders, then the levels;
# three levels plus one per folder are open, the list ends two rows after the first locked.
root_folders=$(find "$gamedir/Levels" -mindepth 1 -maxdepth 1 -type d | wc -l)
root_levels=$(find "$gamedir/Levels" -mindepth 1 -maxdepth 1 -iname '*.lev' | wc -l)
root_items=$((root_folders + root_levels))
if [ "$root_levels" -gt 3 ]; then
    root_locked=$((root_folders + 3))
    root_rows=$((root_locked + 3 < root_items ? root_locked + 3 : root_items))
else
    root_locked=-1
    root_rows=$root_items
fi

# --- 1. First run -------------------------------------------------------------------------
export TILTORA_TRACE="$work/trace_first.txt"
start_game
loading_to_welcome
wait_for 10 traced "browser:" && fail "the browser opened before a player exists"
new_player_from_welcome "Tess Ter" 02_welcome_new_player
case "$root" in
*": $root_items items, $root_rows rows, first locked $root_locked,"*) ;;
*) fail "root rows: expected $root_items items, $root_rows rows, first locked $root_locked" ;;
esac
sleep 1
shot 03_main_frame_play

# The first row is a chapter (folders come first).
read -r row_x row_y < <(echo "$root" | point_of)
click "$row_x" "$row_y"
wait_for 10 traced "browser: folder 'Chapter" || fail "no chapter opened"
chapter_line=$(grep -F "browser: folder 'Chapter" "$TILTORA_TRACE" | head -n 1)
chapter=$(echo "$chapter_line" | sed -E "s/.*folder '([^']*)'.*/\1/")
chapter_levels=$(find "$gamedir/Levels/$chapter" -maxdepth 1 -iname '*.lev' | wc -l)
if [ "$chapter_levels" -gt 3 ]; then
    chapter_locked=3
    chapter_rows=$((chapter_levels + 1 < 6 ? chapter_levels + 1 : 6))
else
    chapter_locked=-1
    chapter_rows=$((chapter_levels + 1))
fi
echo "$chapter_line"
case "$chapter_line" in
*": $chapter_levels items, $chapter_rows rows, first locked $chapter_locked,"*) ;;
*) fail "chapter rows: expected $chapter_levels items, $chapter_rows rows, locked $chapter_locked" ;;
esac
sleep 0.8
shot 04_chapter

read -r row_x row_y < <(echo "$chapter_line" | point_of)
click "$row_x" "$row_y" # "[ Back ]"
wait_for 10 traced_count "browser: folder ''" 2 || fail "[ Back ] did not return to the root"
sleep 0.8
shot 05_back_at_root

read -r exit_x exit_y < <(trace_line "menu frame: 'Exit'" | point_of)
click "$exit_x" "$exit_y"
wait_for 10 traced "quit page: '  Yes  '" || fail "Exit did not open the quit page"
sleep 0.8
shot 06_quit
read -r yes_x yes_y < <(trace_line "quit page: '  Yes  '" | point_of)
click "$yes_x" "$yes_y"
end_game_with_status_0
traced "FUNC:   gsMenu.Close()" || fail "the menu was not closed"
[ -s "$settings" ] || fail "no settings file"
echo "first run: ok"

# --- 2. The next run: pages, and options changed ------------------------------------------------
export TILTORA_TRACE="$work/trace_second.txt"
start_game
wait_for 60 traced "gsMenu: main frame" || fail "the next run did not open on the main frame"
wait_for 10 traced "browser: folder ''" || fail "the frame did not open on Play"
sleep 1.5
shot 07_second_run

button_at() { trace_line "menu frame: '$1'" | point_of; }
read -r x y < <(button_at Help)
click "$x" "$y"
sleep 1
shot 08_help

click 580 45 # the header greets the player: it opens the players page
wait_for 10 traced "players page: 'Remove Player'" || fail "the header did not open the players page"
sleep 1
shot 09_players
read -r x y < <(trace_line "players page: 'Remove Player'" | point_of)
click "$x" "$y"
wait_for 10 traced "delete page: 'No'" || fail "Remove Player did not ask"
sleep 1
shot 10_delete
read -r x y < <(trace_line "delete page: 'No'" | point_of)
click "$x" "$y"
wait_for 10 traced_count "players page: 'Remove Player'" 2 || fail "No did not return to the players"

read -r x y < <(button_at Options)
click "$x" "$y"
wait_for 10 traced "options: invert 0, auto sync 1, music 0.30, sound 0.60" ||
    fail "the options page did not open with the defaults"
sleep 1
shot 11_options
option_at() { trace_line "options: row '$1'" | point_of; }
read -r x y < <(option_at "Invert mouse")
click "$x" "$y"
read -r x y < <(option_at "Auto synchronize")
click "$x" "$y"
click "$x" "$y"
read -r x y < <(option_at "Sound volume")
click "$x" "$y"
sleep 0.5
shot 12_options_changed
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key shift+Escape
end_game_with_status_0
echo "second run: ok"

# --- 3. The options survive the restart ------------------------------------------------------
export TILTORA_TRACE="$work/trace_third.txt"
start_game
wait_for 60 traced "gsMenu: main frame" || fail "the third run did not open on the main frame"
sleep 1.5
read -r x y < <(button_at Options)
click "$x" "$y"
wait_for 10 traced "options: invert" || fail "the options page did not open"
options=$(trace_line "options: invert")
echo "$options"
case "$options" in
*"invert 1, auto sync 0, music 0.30, sound 0.60") fail "the sound volume did not change" ;;
*"invert 1, auto sync 0, music 0.30, sound "*) ;;
*) fail "the options did not survive the restart" ;;
esac
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key shift+Escape
end_game_with_status_0
echo "third run: ok"

# --- 4. Shift+Esc while loading ----------------------------------------------------------------
export TILTORA_TRACE="$work/trace_loading_exit.txt"
start_game
wait_for 30 traced "FUNC:   gsIntro.Init()" || fail "the loading screen did not start"
end_game_with_shift_escape
traced "FUNC:   gsIntro.Close()" || fail "the loading state was not closed"
echo "loading exit: ok"
