# Shared by the end-to-end scripts (sourced, not run): the real program under a private
# Xvfb in a scratch home, and the bounded waits the scripts are written with.
#
# A script calls e2e_outside <name> <tool...> first: outside the X server that checks the
# tools (exit 77 when one is missing) and the built pack, makes the scratch folder
# ($TILTORA_E2E_WORK), runs the script again inside xvfb-run, prints the traces when it
# failed (and what e2e_on_failure prints, when the script defines it), removes the folder
# and exits with the script's status. Inside the X server it returns, with $game,
# $gamedir and $work set, the scratch home in place and every process the script adds to
# "started" killed at exit.

e2e_outside() {
    local name=$1
    shift
    if [ "${E2E_ARGS[0]:-}" = "--inside" ]; then
        game=$(readlink -f "${E2E_ARGS[1]}")
        gamedir=$(dirname "$game")
        e2e_enter_home
        return 0
    fi
    game=$(readlink -f "${E2E_ARGS[0]}")
    gamedir=$(dirname "$game")
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    if [ ! -f "$gamedir/Tiltora.dat" ]; then
        echo "FAIL: $gamedir/Tiltora.dat is missing (build the gamedata target)"
        exit 1
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/tiltora_${name}.XXXXXX")
    export TILTORA_E2E_WORK="$work"
    local status=0
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$E2E_SCRIPT" --inside "$game" || status=$?
    if [ "$status" -ne 0 ]; then
        local trace
        for trace in "$work"/trace*.txt; do
            [ -f "$trace" ] || continue
            echo "--- $(basename "$trace") ---"
            cat "$trace"
        done
        if declare -F e2e_on_failure >/dev/null; then
            e2e_on_failure
        fi
    fi
    rm -rf "$work"
    exit "$status"
}

# The scratch home: data, settings and the runtime folder of the game, no sound card, and
# the sync server on this machine.
e2e_enter_home() {
    work="$TILTORA_E2E_WORK"
    mkdir -p "$work/data" "$work/config" "$work/run"
    chmod 700 "$work/run"
    export HOME="$work"
    export XDG_DATA_HOME="$work/data"
    export XDG_CONFIG_HOME="$work/config"
    export XDG_RUNTIME_DIR="$work/run"
    export SDL_AUDIODRIVER=dummy
    # A sync the menus start goes to this machine (nothing listens there), never out.
    export TILTORA_SYNC_URL="http://127.0.0.1:9/_trial/tiltora.php"
    started=()
    trap e2e_cleanup EXIT
}

e2e_cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
    done
}

fail() {
    echo "FAIL: $*"
    exit 1
}

# wait_for <seconds> <command...>: polls every 0.1 s until the command succeeds.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while [ "$tries" -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

is_gone() {
    ! kill -0 "$1" 2>/dev/null
}

# trace_has <file> <fixed text>
trace_has() {
    grep -qF -- "$2" "$1" 2>/dev/null
}

# The game's last word on the focus is that it has it.
has_focus() {
    [ "$(grep -F -e 'App_Resume:' -e 'App_Pause:' "$1" 2>/dev/null | tail -n 1 | cut -d: -f1)" = "App_Resume" ]
}

# map_window <name pattern> <display>: the id of the first visible window of that name,
# waiting until one is mapped.
map_window() {
    DISPLAY="$2" timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

# A TCP port of this machine that nothing listened on a moment ago.
e2e_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- Driving the game window (the script sets $window, $TILTORA_TRACE and $shots) -------

# The game from a game folder (default the built one) in a window; sets game_pid and window.
start_game() {
    cd "${1:-$gamedir}"
    "$game" /w &
    game_pid=$!
    started+=("$game_pid")
    wait_for 30 xdotool search --name '^Tiltora$' || fail "the game window did not appear"
    window=$(xdotool search --name '^Tiltora$' | head -n 1)
}

# The game ends on its exit status 0.
end_game_with_status_0() {
    wait_for 20 is_gone "$game_pid" || fail "the game did not end"
    local status=0
    wait "$game_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

# Shift+Esc, again while the game still runs; then the exit status 0.
end_game_with_shift_escape() {
    local attempt
    for attempt in 1 2 3 4; do
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key shift+Escape
        if wait_for 6 is_gone "$game_pid"; then
            break
        fi
    done
    is_gone "$game_pid" || fail "Shift+Esc did not end the game"
    end_game_with_status_0
}

traced() { grep -qF -- "$1" "$TILTORA_TRACE"; }
# The n-th traced line that holds the text (1 = first).
trace_line() { grep -F -- "$1" "$TILTORA_TRACE" | sed -n "${2:-1}p"; }
traced_count() { [ "$(grep -cF -- "$1" "$TILTORA_TRACE")" -ge "$2" ]; }
pixel_is() { # pixel_is <x> <y> <hex colour>
    import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -qi "#$3"
}
shot() { import -window "$window" "$shots/$1.png" 2>/dev/null || true; }
# click <x> <y>: the pointer moves there first, so that the hover follows it; the button
# is held for a few frames, as the game reads the mouse state once per frame.
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.3
    xdotool mousemove --window "$window" "$(($1 + 1))" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}
point_of() { # "(x, y)" at the end of a traced line -> "x y"
    sed -E 's/.*\(([0-9-]+), ([0-9-]+)\)$/\1 \2/'
}
# drag_x <x> <y> <dx>: the button pressed at the point, the pointer moved by dx in five
# steps of a few frames each, the button released.
drag_x() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.15
    xdotool mousedown 1
    sleep 0.1
    local step
    for step in 1 2 3 4 5; do
        xdotool mousemove_relative -- "$(($3 / 5))" 0
        sleep 0.05
    done
    xdotool mouseup 1
}

# --- A first run ----------------------------------------------------------------------

# The loading screen (its orange seen) up to the welcome screen of a home without players.
loading_to_welcome() {
    wait_for 30 traced "FUNC:   gsIntro.Init()" || fail "the loading screen did not start"
    wait_for 20 pixel_is 10 300 ED9D54 || fail "the loading screen's orange was not seen"
    shot 01_loading
    wait_for 60 traced "gsMenu: welcome screen" || fail "the welcome screen did not come"
}

# new_player_from_welcome <name> <shot>: the name typed on the welcome screen and Enter; the
# main frame then opens on the browser's root, whose traced line is left in $root.
new_player_from_welcome() {
    sleep 1.5 # the menu's fade-in
    shot "$2"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool type --delay 60 "$1"
    xdotool key Return
    wait_for 20 traced "player added: $1" || fail "the player was not added"
    wait_for 10 traced "browser: folder ''" || fail "the main frame did not open on the browser"
    root=$(trace_line "browser: folder ''")
    echo "$root"
}
