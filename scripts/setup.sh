#!/usr/bin/env bash
# Installs the Debian packages the game, its data tools and its tests need.
# Only what is missing is installed, so a prepared machine starts at once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev
    libjpeg-turbo-progs libturbojpeg0-dev
    libsdl2-dev libogg-dev libvorbis-dev libsdl2-ttf-dev fonts-dejavu-core libfreetype-dev xdotool
    libepoxy-dev libgl1-mesa-dri xvfb xauth imagemagick
    python3
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd="sudo"
    fi
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
