#!/usr/bin/env bash
# End to end: the real program under Xvfb, with the start-up test state.
#   1. It starts, shows its window, runs frames, and Shift+Esc ends it cleanly with the
#      settings saved.
#   2. SIGTERM ends it the same way (as Ctrl+C, kill or the end of a session would).
#   3. A forced crash brings up the crash report in a second process of the game, which
#      is then closed with its "Exit" button (Esc).
#   4. A reporter ends on SIGTERM, and when its display goes away.
#   5. Without a reachable display the game and a reporter say why on standard error and
#      end with a failure status.
# Every step waits for the state it needs (the window mapped and focused, a trace line),
# never for a fixed time, and every wait is bounded; nothing is left running.
# Usage: startup_e2e.sh <path of build/game/tiltora>. Exits 77 (skipped) without
# xvfb-run, Xvfb or xdotool.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
e2e_outside e2e xvfb-run Xvfb xdotool

# --- Inside the X server ------------------------------------------------------------------
settings="$XDG_DATA_HOME/Dremvo Interactive/Tiltora to Win/Tiltora.cfg"
cd "$gamedir"


# focus_window <window> <display>: gives the window the keyboard focus and waits until
# the X server reports it there. A bare Xvfb has no window manager to ask for the
# activation (windowactivate), so the focus is set directly where that fails.
focus_window() {
    DISPLAY="$2" timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null ||
        DISPLAY="$2" timeout 10 xdotool windowfocus --sync "$1"
}

# wait_exit <pid> <seconds>: waits for the process to end; its status goes to
# exit_status (not printed: a command substitution would run wait in a subshell, which
# cannot wait for this shell's children).
exit_status=0
wait_exit() {
    wait_for "$2" is_gone "$1" || return 1
    exit_status=0
    wait "$1" 2>/dev/null || exit_status=$?
}

# start_game <mode> <trace file>: the game in the test state; waits until its window is
# mapped, its frame loop runs and it has the focus. Sets game_pid and window.
start_game() {
    export TILTORA_TRACE="$2"
    TILTORA_TEST_STATE="$1" "$game" /w &
    game_pid=$!
    started+=("$game_pid")
    window=$(map_window '^Tiltora$' "$DISPLAY")
    [ -n "$window" ] || fail "the game window was not mapped"
    wait_for 30 trace_has "$TILTORA_TRACE" "gsStartupTest frame 5" ||
        fail "the frame loop did not run"
    focus_window "$window" "$DISPLAY" || fail "the game window did not get the focus"
    wait_for 30 has_focus "$TILTORA_TRACE" || fail "the game did not see the focus"
}

# check_clean_end <trace file> <status>
check_clean_end() {
    [ "$2" -eq 0 ] || fail "the game ended with status $2"
    trace_has "$1" "FUNC:   gsStartupTest.Close()" || fail "the state was not closed"
    trace_has "$1" "settings saved (1)" || fail "the settings were not saved at exit"
    [ -s "$settings" ] || fail "no settings file at $settings"
}

# --- 1. Start, frames, Shift+Esc ------------------------------------------------------------
start_game run "$work/trace_run.txt"
echo "run: window $window mapped, frames running, focused"
xdotool key shift+Escape
wait_exit "$game_pid" 30 || fail "Shift+Esc did not end the game"
check_clean_end "$work/trace_run.txt" "$exit_status"
echo "run: ok ($(grep -c 'gsStartupTest frame' "$work/trace_run.txt") frame lines)"

# --- 2. SIGTERM closes the game as Shift+Esc does ---------------------------------------------
rm -f "$settings"
start_game run "$work/trace_term.txt"
kill -TERM "$game_pid"
wait_exit "$game_pid" 30 || fail "SIGTERM did not end the game"
check_clean_end "$work/trace_term.txt" "$exit_status"
echo "sigterm: ok"

# --- 3. A forced crash brings up the report in a second process ------------------------------
export TILTORA_TRACE="$work/trace_crash.txt"
TILTORA_TEST_STATE=crash "$game" /w &
crash_pid=$!
started+=("$crash_pid")
wait_for 60 trace_has "$TILTORA_TRACE" "crashing on purpose" || fail "the crash was not reached"
wait_exit "$crash_pid" 30 || fail "the crashed game did not end"
[ "$exit_status" -ne 0 ] || fail "the crashed game reported success"

report_window=$(map_window 'Fatal Error' "$DISPLAY")
[ -n "$report_window" ] || fail "the crash report dialog did not appear"
reporter_pid=$(xdotool getwindowpid "$report_window" 2>/dev/null || true)
if [ -n "$reporter_pid" ]; then
    started+=("$reporter_pid")
    args=$(ps -o args= -p "$reporter_pid" || true)
    case "$args" in
    *"/crashreport:"*) ;;
    *) fail "the report window belongs to '$args', not to a reporter process" ;;
    esac
    [ "$reporter_pid" != "$crash_pid" ] || fail "the report was shown by the crashed process"
fi
echo "crash: report dialog up (window $report_window, process ${reporter_pid:-unknown})"

# "Exit" (Esc) closes the report and the reporter ends.
focus_window "$report_window" "$DISPLAY" || fail "the report did not get the focus"
xdotool key Escape
if [ -n "$reporter_pid" ]; then
    wait_for 30 is_gone "$reporter_pid" || fail "the reporter did not end after Exit"
else
    wait_for 30 eval '! xdotool search --onlyvisible --name "Fatal Error"' ||
        fail "the report did not close after Exit"
fi
echo "crash: ok"

# --- 4. A reporter ends on SIGTERM, and when its display goes away ---------------------------
report="$work/report.txt"
printf 'BugReport\n---------\nBuild:\t1.0.0.1\n\ne2e test report\n' >"$report"
# start_reporter <display>: a reporter handed the report on descriptor 3, as the crash
# filter hands it over. Sets reporter_pid.
start_reporter() {
    DISPLAY="$1" "$game" /crashreport:3 3<"$report" 2>"$work/reporter_stderr.txt" &
    reporter_pid=$!
    started+=("$reporter_pid")
}

start_reporter "$DISPLAY"
[ -n "$(map_window 'Fatal Error' "$DISPLAY")" ] || fail "the reporter's dialog did not appear"
kill -TERM "$reporter_pid"
wait_exit "$reporter_pid" 30 || fail "SIGTERM did not end the reporter"
[ "$exit_status" -eq 0 ] || fail "the reporter ended with status $exit_status on SIGTERM"
echo "reporter sigterm: ok"

# A display of its own that can be taken away: the first free number from 200 on.
private=""
for number in $(seq 200 260); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        private=$number
        break
    fi
done
[ -n "$private" ] || fail "no free display number for a private X server"
Xvfb ":$private" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
started+=("$xvfb_pid")
wait_for 30 test -e "/tmp/.X11-unix/X$private" || fail "the private X server did not start"
wait_for 30 env DISPLAY=":$private" xdotool getmouselocation || fail "the private X server does not answer"
start_reporter ":$private"
[ -n "$(map_window 'Fatal Error' ":$private")" ] || fail "the reporter's dialog did not appear"
kill -TERM "$xvfb_pid"
wait_for 30 is_gone "$xvfb_pid" || fail "the private X server did not end"
wait_exit "$reporter_pid" 30 || fail "the reporter kept running after its display went away"
echo "reporter without its display: ok"

# --- 5. No reachable display ------------------------------------------------------------------
unreachable=""
for number in $(seq 7391 7420); do
    if [ ! -e "/tmp/.X11-unix/X$number" ]; then
        unreachable=":$number"
        break
    fi
done
[ -n "$unreachable" ] || fail "no unused display number"
export TILTORA_TRACE="$work/trace_nodisplay.txt"
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$unreachable" TILTORA_TEST_STATE=run \
    "$game" /w 2>"$work/nodisplay_stderr.txt" &
nodisplay_pid=$!
started+=("$nodisplay_pid")
wait_exit "$nodisplay_pid" 30 || fail "without a display the game kept running"
[ "$exit_status" -ne 0 ] || fail "without a display the game ended with status 0"
grep -q "This application will now exit." "$work/nodisplay_stderr.txt" ||
    fail "without a display the game said nothing on stderr: $(cat "$work/nodisplay_stderr.txt")"

env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$unreachable" \
    "$game" /crashreport:3 3<"$report" 2>"$work/reporter_stderr.txt" &
reporter_pid=$!
started+=("$reporter_pid")
wait_exit "$reporter_pid" 30 || fail "without a display the reporter kept running"
[ "$exit_status" -ne 0 ] || fail "without a display the reporter ended with status 0"
grep -q "e2e test report" "$work/reporter_stderr.txt" ||
    fail "without a display the reporter did not write the report to stderr"
echo "no display: ok"
