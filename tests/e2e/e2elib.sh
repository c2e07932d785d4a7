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
