#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records the demo and makes docs/scenes.png: one frame from each of the fourteen scenes, each
# taken a moment after the scene begins, 160 x 100, in two rows of seven.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

every=5   # a frame kept out of every five shown
cp "$build/data.dat" "$build/tolvin.xm" "$work/"
mkdir "$work/frames"
(cd "$work" && "$build/tolvin-capture" --frames frames --every "$every" --trace trace.txt \
    > /dev/null < /dev/null)

# Ticks after each scene's start where it shows what it is about.
moments=(500 350 550 440 850 1600 470 470 225 350 300 1030 520 790)
frames=()
for scene in $(seq 1 14); do
    start=$(awk -v s="$scene" '$1 == "scene" && $2 == s { print $4 }' "$work/trace.txt")
    want=$((start + moments[scene - 1]))
    # The first recorded frame at or after that tick.
    frame=$(awk -v t="$want" -v every="$every" '$1 ~ /^[0-9]+$/ && $1 % every == 0 && $2 >= t { print $1; exit }' \
        "$work/trace.txt")
    frames+=("$(printf '%s/frames/frame-%06d.png' "$work" "$frame")")
done
mkdir -p docs
montage "${frames[@]}" -tile 7x2 -geometry 160x100+1+1 -background black -depth 8 \
    -define png:compression-level=9 PNG8:docs/scenes.png
echo "docs/scenes.png: ${#frames[@]} scenes"
