#!/usr/bin/env bash
# End to end: the playing state of the real program under Xvfb, entered through the
# start-up test seam (TILTORA_TEST_STATE=play) on a level of the test's own whose ball
# starts inside its finish circle, so the run finishes without steering. The finished
# run must be stored (records file and replay store in the per-user folder) at chart
# position 1st; "Replay" in the finished menu plays it, a drag beside the timeline slows
# it down, a click on the timeline seeks back to its start, and the replay's end opens
# the replay-done menu. Between the two, "Update highscores" on the finished page: first
# while nothing listens at the sync address ("Failed", nothing stored is touched), then
# against the loopback sync peer started at that address ("Ok": the player registered,
# the run and its replay uploaded, the server's records merged into the global chart).
# Then the first tutorial: its intro box, "Watch replay", the demonstration to its end,
# the outro box and "Play"; in that live run Escape and the right mouse button each open
# the pause menu and close it again.
# The game runs in a scratch folder that links to the built game's pack. Usage:
# play_e2e.sh <path of build/game/tiltora>. Screenshots are kept in ./play_e2e_shots.
# Exits 77 (skipped) without xvfb-run, xdotool, import or python3. Every wait is bounded;
# nothing is left running.
set -euo pipefail

E2E_SCRIPT=$(readlink -f "$0")
E2E_ARGS=("$@")
# shellcheck source=tests/e2e/e2elib.sh
source "$(dirname "$E2E_SCRIPT")/e2elib.sh"
if [ "${1:-}" != "--inside" ]; then
    export TILTORA_E2E_SHOTS="$PWD/play_e2e_shots"
    rm -rf "$TILTORA_E2E_SHOTS"
    mkdir -p "$TILTORA_E2E_SHOTS"
fi
e2e_outside play_e2e xvfb-run xdotool import python3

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

shots="$TILTORA_E2E_SHOTS"
shot() { import -window "$window" "$shots/$1.png" 2>/dev/null || true; }

# The sync goes to a port of this machine where nothing listens yet; the peer is started
# there later in the run.
peer_port=$(e2e_free_port)
export TILTORA_SYNC_URL="http://127.0.0.1:$peer_port/_trial/tiltora.php"
peer_log="$work/peer"
mkdir -p "$peer_log"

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
run_ms=$(grep -o "gsGame: run stored: [0-9]* ms" "$TILTORA_TRACE" | awk '{print $4}')

# The only level of the root folder is finished: the congratulations page stands in for
# the finished page until its "Continue". Clicks are tried again while the menu fades in.
for attempt in 1 2 3 4 5; do
    shot congratulations
    click_at 503 471
    if wait_for 3 grep -q "finished page: " "$TILTORA_TRACE"; then
        break
    fi
    [ "$attempt" -lt 5 ] || fail "\"Continue\" did not lead to the finished page"
done
grep -q "finished page: local position 0, global position 0 of 1" "$TILTORA_TRACE" ||
    fail "the finished page does not show the run 1st of both charts"

# "    Update highscores    " on the finished page: its centre at (180, 275) from the
# page's origin (the page centre (511, 299) less (180, 200)).
sync_click() {
    local started_jobs ended_jobs
    started_jobs=$(grep -c "net job: started" "$TILTORA_TRACE" || true)
    ended_jobs=$(grep -c "net job: ended" "$TILTORA_TRACE" || true)
    for attempt in 1 2 3; do
        click_at 511 374
        if wait_for 5 traced "net job: started" $((started_jobs + 1)); then
            break
        fi
        [ "$attempt" -lt 3 ] || fail "\"Update highscores\" started no sync"
    done
    wait_for 60 traced "net job: ended" $((ended_jobs + 1)) || fail "the sync dialog did not close"
}
cp "$records" "$work/records.before"
cp "$store" "$work/store.before"
shot finished_page
sync_click
grep -q "net job: Failed" "$TILTORA_TRACE" || fail "a sync with nobody listening did not fail"
cmp -s "$records" "$work/records.before" || fail "the failed sync changed the records file"
cmp -s "$store" "$work/store.before" || fail "the failed sync changed the replay store"
[ ! -s "$peer_log/requests.jsonl" ] || fail "something answered at the sync address"
echo "play: sync with nobody listening: Failed, nothing stored changed"

python3 "$(dirname "$E2E_SCRIPT")/../peer/syncpeer.py" --scenario merge --log "$peer_log" \
    --port "$peer_port" >"$peer_log/out.txt" &
started+=("$!")
wait_for 10 grep -q "^PORT $peer_port" "$peer_log/out.txt" || fail "the sync peer did not start"
sync_click
grep -q "net job: Ok" "$TILTORA_TRACE" || fail "the sync against the peer did not end with Ok"
wait_for 5 grep -q "finished page: local position 0, global position 0 of 3" "$TILTORA_TRACE" ||
    fail "the finished page does not show the run 1st of the merged global chart"
shot finished_page_synced
# What the peer received: the player's registration, the run's record under the game id
# the peer gave out, and its replay.
python3 - "$peer_log" "$run_ms" <<'PYEOF' || fail "the peer did not receive the run"
import json, os, struct, sys
log, run_ms = sys.argv[1], int(sys.argv[2])
entries = [json.loads(line) for line in open(os.path.join(log, "requests.jsonl"))]
errors = [e for e in entries if "error" in e]
assert not errors, errors
phases = {e["phase"]: e["request"] for e in entries}
names = [r[2] for r in phases["1_REG"]["registrations"]]
assert names == ["Tester"], names
level = 0x00E2E001
sent = [k for k in phases["1"]["local"] if k[0] == level]
assert len(sent) == 1 and sent[0][1] == 5 and sent[0][4] == run_ms, sent
uploads = [u for e in entries for u in e["request"]["uploads"]]
assert [u["key"] for u in uploads] == sent, uploads
blob = open(os.path.join(log, uploads[0]["file"]), "rb").read()
# The blob: "QLRY", the key it was sent under, one ball, the run's ticks (4 ms each),
# "LZHH" and a packed stream that fills the rest.
assert blob[:4] == b"QLRY" and list(struct.unpack_from("<5I", blob, 4)) == sent[0], blob[:24]
balls, ticks = struct.unpack_from("<2I", blob, 24)
assert (balls, ticks) == (1, run_ms // 4), (balls, ticks)
assert blob[32:36] == b"LZHH" and struct.unpack_from("<I", blob, 36)[0] == len(blob) - 44
print("peer: registered %s, received %s with a replay of %d bytes" % (names[0], sent[0], len(blob)))
PYEOF
echo "play: sync against the peer: Ok"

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

end_game_with_shift_escape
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
# In the live run Escape and the right mouse button open the pause menu, and the same
# again closes it.
xdotool mousemove --window "$window" 700 300
press() {
    if [ "$1" = Escape ]; then
        xdotool key Escape
    else
        xdotool mousedown 3
        sleep 0.1
        xdotool mouseup 3
    fi
}
for key in Escape right; do
    opened=$(grep -c "gsGame: pause menu opened" "$TILTORA_TRACE" || true)
    closed=$(grep -c "gsGame: menu closed" "$TILTORA_TRACE" || true)
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        press "$key"
        if wait_for 3 traced "gsGame: pause menu opened" $((opened + 1)); then
            break
        fi
        [ "$attempt" -lt 3 ] || fail "$key did not open the pause menu"
    done
    shot "pause_menu_$key"
    for attempt in 1 2 3; do
        press "$key"
        if wait_for 3 traced "gsGame: menu closed" $((closed + 1)); then
            break
        fi
        [ "$attempt" -lt 3 ] || fail "$key did not close the pause menu"
    done
done
echo "play: Escape and the right button open and close the pause menu"
end_game_with_shift_escape
echo "play: ok"
