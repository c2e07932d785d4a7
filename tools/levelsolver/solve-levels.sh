#!/bin/bash
# Records the solution of every shipped level again: the search for the levels, the
# hand-written tilt plans for the tutorials (data/solutions/<level>.plan beside the solution).
# Needed only after a deliberate change to the physics; the solutions are checked in.
#   tools/levelsolver/solve-levels.sh BUILD_DIR [LEVEL...]
set -u
build="${1:?usage: solve-levels.sh BUILD_DIR [LEVEL...]}"
shift
solver="$(realpath "$build")/tools/levelsolver/levelsolver"
cd "$(dirname "$0")/../../data/levels" || exit 1
if [ $# -eq 0 ]; then
    mapfile -t levels < <(find . -type f \( -name '*.lev' -o -name level1.txt \) -print | sed 's|^\./||' | sort)
else
    levels=("$@")
fi
status=0
for level in "${levels[@]}"; do
    solution="../solutions/${level%.*}.trpl"
    plan="../solutions/${level%.*}.plan"
    mkdir -p "$(dirname "$solution")"
    if [ -f "$plan" ]; then
        "$solver" "$level" --plan "$plan" --out "$solution" || status=1
    else
        "$solver" "$level" --out "$solution" || status=1
    fi
done
exit $status
