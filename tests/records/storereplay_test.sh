#!/usr/bin/env bash
# storereplay against the built tutorials' store: each demonstration copied out plays, in
# the headless runner, to the finishing time of the solution it was made from; an entry
# the store lacks and a file that is no store fail with status 1 and leave the file as it
# was (the store is only read).
# Usage: storereplay_test.sh <storereplay> <tiltora_headless> <tutorials.replayDB> <source dir>
set -euo pipefail
storereplay=$1
headless=$2
store=$3
source=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/storereplay_test.XXXXXX")
trap 'rm -rf "$work"' EXIT

final_time() { "$headless" "$1" --replay "$2" --quiet | sed -n 's/^final-time: //p'; }

entry=0
for level in "01 Tutorial - Basic Controls" "02 Tutorial - Helping Walls" "03 Tutorial - Holes"; do
    "$storereplay" "$store" "$work/copy.trpl" "$entry" >/dev/null
    expected=$(final_time "$source/data/levels/$level.lev" "$source/data/solutions/$level.trpl")
    got=$(final_time "$source/data/levels/$level.lev" "$work/copy.trpl")
    [ -n "$expected" ] && [ "$got" = "$expected" ] ||
        { echo "entry $entry ($level): $got, the solution finishes at $expected"; exit 1; }
    echo "entry $entry ($level): $got"
    entry=$((entry + 1))
done

cp "$store" "$work/tutorials.replayDB"
status=0
"$storereplay" "$work/tutorials.replayDB" "$work/none.trpl" 3 2>/dev/null || status=$?
[ "$status" -eq 1 ] && [ ! -e "$work/none.trpl" ] || { echo "a missing entry: status $status"; exit 1; }
cmp -s "$store" "$work/tutorials.replayDB" || { echo "reading the store changed it"; exit 1; }

printf 'QLRD not a store at all' >"$work/foreign.replayDB"
cp "$work/foreign.replayDB" "$work/kept"
status=0
"$storereplay" "$work/foreign.replayDB" "$work/none.trpl" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "a foreign file: status $status"; exit 1; }
cmp -s "$work/kept" "$work/foreign.replayDB" || { echo "a foreign file was changed or deleted"; exit 1; }
echo "storereplay: ok"
