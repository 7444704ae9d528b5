#!/usr/bin/env bash
# Makes the gallery, docs/shots/*.png: levels at their key moments (start, gathering, riding, a
# transition, the finish's celebration, the end panel), each at 1080 x 2340 with a phone's notch
# ("-phone") and at 1080 x 1920 ("-tall"), as the autoplayer plays them. Run by hand; it renders
# every frame up to each moment with the software renderer, so it takes a while (minutes a
# level). The moments come from a headless run of the same level and seed: its event trace says
# when the Blue crew first boards, when its cart first changes phase and when a cart finishes.
#
# Usage: scripts/gallery.sh [LEVEL_ID...]      (default: the first race levels, 3 4 5)
#   GALLERY_SIZES="phone"  only the notched phone size; GALLERY_JOBS=2  shots made side by side
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bin="$root/build/release/tracklayer"
[ -x "$bin" ] || scripts/build.sh release tracklayer
command -v xvfb-run >/dev/null || { echo "gallery: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }
out="$root/docs/shots"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(3 4 5)
sizes="${GALLERY_SIZES:-phone tall}"
jobs="${GALLERY_JOBS:-2}"
seed=1

# The frame of the first trace line matching $2 in trace $1, plus $3 game seconds; the game clock
# stands still under the start panel, so frames are counted from where it started.
frame_at() {
    local line
    line="$(grep -m1 -- "$2" "$1" || true)"
    [ -n "$line" ] || { echo 0; return; }
    echo "$line" | awk -v later="$3" -F'[:,]' '{ f = $2; t = $4; printf "%d\n", f + later * 60 }'
}

shoot() {  # level name frames size
    local level="$1" name="$2" frames="$3" size="$4" args
    case "$size" in
        phone) args="--size 1080x2340 --phone notch" ;;
        tall) args="--size 1080x1920" ;;
    esac
    LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${GALLERY_THREADS:-2}" xvfb-run -a -s "-screen 0 1100x2400x24" "$bin" play --autoplay \
        --seed "$seed" --level "$level" $args --frames "$frames" \
        --screenshot "$out/$name-$size.png" --data-dir "$tmp/data-$name-$size" >/dev/null 2>&1 ||
        echo "gallery: $name-$size failed" >&2
    echo "gallery: $name-$size.png (frame $frames)"
}

for level in "${levels[@]}"; do
    trace="$tmp/level$level.jsonl"
    "$bin" sim --autoplay --until-end --seed "$seed" --level "$level" --trace "$trace" \
        --data-dir "$tmp/sim$level" >/dev/null 2>&1 || true
    first="$(head -1 "$trace")"
    # The frame where the game clock started: a line's frame less its game seconds.
    start="$(echo "$first" | awk -F'[:,]' '{ printf "%d\n", $2 - $4 * 60 }')"
    name="level$level"
    moments=(
        "start $((start + 60))"
        "gathering $((start + 360))"
        "riding $(frame_at "$trace" '"CartEntered","payload":\["Blue"\]' 3)"
        "transition $(frame_at "$trace" '"BlueTeamTransitioned"' 1.2)"
        "finish $(frame_at "$trace" '"GameFinishedATeamWon"' 1.2)"
        "panel $(frame_at "$trace" '"GameFinishedATeamWon"' 2.8)"
    )
    for moment in "${moments[@]}"; do
        set -- $moment
        [ "$2" -gt 0 ] || { echo "gallery: $name has no $1 moment" >&2; continue; }
        for size in $sizes; do
            shoot "$level" "$name-$1" "$2" "$size" &
            while [ "$(jobs -r | wc -l)" -ge "$jobs" ]; do wait -n; done
        done
    done
done
wait
