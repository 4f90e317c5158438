#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records the demo retrace by retrace (what a monitor shows, fades and flashes included) and makes
# one contact sheet per scene: OUT/scene-NN.png, tiles 160 x 100 in rows of eight, each labelled
# with its retrace and its time in seconds from the start of scene 1. The retraces at the cut
# into a scene come first, one by one, so a blink at a cut shows; then the scene, evenly spread.
#
#   scripts/contact-sheets.sh [BUILD] [OUT] [TILES]
#
# BUILD defaults to build, OUT to BUILD/contact-sheets, TILES (per scene) to 48. The retrace
# pictures stay in OUT/retraces for a closer look.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=${2:-$build/contact-sheets}
tiles=${3:-48}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "$out/retraces"
mkdir "$out/retraces"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/data.dat" "$build/tolvin.xm" "$work/"
(cd "$work" && "$build/tolvin-capture" --retraces "$out/retraces" --trace trace.txt > /dev/null < /dev/null)
cp "$work/trace.txt" "$out/trace.txt"

last=$(find "$out/retraces" -name 'retrace-*.png' | sort | tail -n 1 | sed 's/.*retrace-0*\([0-9]\)/\1/; s/\.png$//')
# Scene starts in ticks, then the end of the run; a tick t is on the screen from retrace
# ceil(t * 70 / 100).
mapfile -t starts < <(awk '$1 == "scene" { print $4 }' "$work/trace.txt")
first=${starts[0]}
cut=6   # retraces shown one by one around each cut: two before it, four after
for index in "${!starts[@]}"; do
    scene=$((index + 1))
    from=$(((starts[index] * 70 + 99) / 100))
    if [ "$scene" -lt "${#starts[@]}" ]; then
        to=$(((starts[index + 1] * 70 + 99) / 100 - 1))
    else
        to=$last
    fi
    pictures=()
    labels=()
    add() {
        local r=$1
        [ "$r" -ge 0 ] && [ "$r" -le "$last" ] || return 0
        pictures+=("$(printf '%s/retraces/retrace-%06d.png' "$out" "$r")")
        labels+=("$(awk -v r="$r" -v f="$first" 'BEGIN { printf "%d  %.2f s", r, r / 70 - f / 100 }')")
    }
    for r in $(seq $((from - 2)) $((from + cut - 3))); do add "$r"; done
    span=$((to - from + 1))
    spread=$((tiles - cut))
    for i in $(seq 0 $((spread - 1))); do add $((from + cut - 2 + i * (span - cut + 2) / spread)); done
    args=()
    for i in "${!pictures[@]}"; do args+=(-label "${labels[i]}" "${pictures[i]}"); done
    montage "${args[@]}" -tile 8x -geometry 160x100+2+2 -font DejaVu-Sans -pointsize 10 -fill white -background '#202020' \
        -depth 8 "$(printf '%s/scene-%02d.png' "$out" "$scene")"
done
echo "$out: ${#starts[@]} contact sheets, retraces 0 to $last"
