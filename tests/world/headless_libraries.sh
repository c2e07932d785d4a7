#!/usr/bin/env bash
# The headless level runner plays the simulation alone: it must not need a window, a GL
# driver or the sound libraries. Fails naming any such library the program loads.
set -euo pipefail
program=$1
libraries=$(ldd "$program")
if device=$(grep -E -i 'libSDL|libepoxy|libGL|libogg|libvorbis' <<<"$libraries"); then
    echo "the headless runner loads device libraries:"
    echo "$device"
    exit 1
fi
echo "the headless runner loads no device library"
