#!/usr/bin/env bash
# End to end: the real program under Xvfb, with the start-up test state.
#   1. It starts, shows its window, runs frames, and Shift+Esc ends it cleanly with the
#      settings saved.
#   2. A forced crash brings up the crash report in a second process of the game, which
#      is then closed with its "Exit" button (Esc).
# Usage: startup_e2e.sh <path of build/game/tiltora>. Exits 77 (skipped) without
# xvfb-run or xdotool. Every wait is bounded; nothing is left running.
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
    inside=1
    shift
else
    inside=0
fi
game=$(readlink -f "$1")
gamedir=$(dirname "$game")

if [ "$inside" = 0 ]; then
    for tool in xvfb-run xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    if [ ! -f "$gamedir/Tiltora.dat" ]; then
        echo "FAIL: $gamedir/Tiltora.dat is missing (build the gamedata target)"
        exit 1
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/tiltora_e2e.XXXXXX")
    export TILTORA_E2E_WORK="$work"
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$game" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "--- trace ---"
        cat "$work"/trace*.txt 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
fi

# --- Inside the X server ------------------------------------------------------------------
work="$TILTORA_E2E_WORK"
mkdir -p "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"
export HOME="$work"
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/run"
export SDL_AUDIODRIVER=dummy
settings="$XDG_DATA_HOME/Dremvo Interactive/Tiltora to Win/Tiltora.cfg"

started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# wait_for <seconds> <command...>: polls every 0.2 s.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    while [ "$tries" -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
        tries=$((tries - 1))
    done
    return 1
}

is_gone() {
    ! kill -0 "$1" 2>/dev/null
}

# --- 1. Start, frames, Shift+Esc ------------------------------------------------------------
export TILTORA_TRACE="$work/trace_run.txt"
cd "$gamedir"
TILTORA_TEST_STATE=run "$game" /w &
game_pid=$!
started+=("$game_pid")

wait_for 30 xdotool search --name '^Tiltora$' || fail "the game window did not appear"
window=$(xdotool search --name '^Tiltora$' | head -n 1)
echo "window $window"
wait_for 30 grep -q "FUNC:   gsStartupTest.Init()" "$TILTORA_TRACE" ||
    fail "the test state did not start"
wait_for 30 grep -q "gsStartupTest frame 5$" "$TILTORA_TRACE" || fail "no frames were drawn"

# A key typed before the window has the keyboard focus is lost, which a loaded machine can
# make happen; the key is typed again (a few times, each bounded) until the game is gone.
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
game_status=0
wait "$game_pid" || game_status=$?
[ "$game_status" -eq 0 ] || fail "the game ended with status $game_status"
grep -q "FUNC:   gsStartupTest.Close()" "$TILTORA_TRACE" || fail "the state was not closed"
grep -q "settings saved (1)" "$TILTORA_TRACE" || fail "the settings were not saved at exit"
[ -s "$settings" ] || fail "no settings file at $settings"
echo "run: ok ($(grep -c 'gsStartupTest frame' "$TILTORA_TRACE") frame lines)"

# --- 2. A forced crash brings up the report in a second process ------------------------------
export TILTORA_TRACE="$work/trace_crash.txt"
TILTORA_TEST_STATE=crash "$game" /w &
crash_pid=$!
started+=("$crash_pid")
wait_for 30 grep -q "crashing on purpose" "$TILTORA_TRACE" || fail "the crash was not reached"
wait_for 20 is_gone "$crash_pid" || fail "the crashed game did not end"
crash_status=0
wait "$crash_pid" || crash_status=$?
[ "$crash_status" -ne 0 ] || fail "the crashed game reported success"

wait_for 30 xdotool search --name 'Fatal Error' || fail "the crash report dialog did not appear"
report_window=$(xdotool search --name 'Fatal Error' | head -n 1)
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
report_closed() {
    if [ -n "$reporter_pid" ]; then
        is_gone "$reporter_pid"
    else
        ! xdotool search --name 'Fatal Error' >/dev/null 2>&1
    fi
}
closed=0
for attempt in 1 2 3 4; do
    xdotool windowfocus --sync "$report_window" 2>/dev/null || true
    xdotool key Escape
    if wait_for 5 report_closed; then
        closed=1
        break
    fi
    echo "Esc attempt $attempt: the report is still open"
done
[ "$closed" -eq 1 ] || fail "the report did not close after Exit"
echo "crash: ok"
