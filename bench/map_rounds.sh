#!/usr/bin/env bash
# Time until the disk map shows, Quillon's folder hogs Tree against QDirStat on
# the same tree, in alternated rounds, seen from outside with map_shown (the
# first moment the map's rectangle took the look it keeps).
#
#   DISPLAY=:5 ROUNDS=5 bench/map_rounds.sh TREE [BUILD_DIR]
#
# Needs an X display with a window manager (Xvfb 1600x1000 and openbox, as in
# docs/benchmarks.md), xdotool and qdirstat. Quillon is started once with TREE
# as its drive C and its folder hogs window opened; each round sends it the
# Tree key (the time is from the key to the map). QDirStat is started afresh
# each round (the time is from its start, which includes its start-up; its
# own log gives its reading time). The rectangles are where the two windows
# put their maps on that screen (QDirStat keeps its window's place in its
# settings): check them with a screenshot first.
set -euo pipefail
tree="$(cd "$1" && pwd)"
build="${2:-build-bench}"
rounds="${ROUNDS:-5}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shown="$build/bench/map_shown"
[ -x "$shown" ] || shown=/tmp/map_shown
quillon_area=(360 665 880 90)   # below the folder tree
qdirstat_area=(300 650 1000 130) # below QDirStat's tree
wait_s=${WAIT:-25}

work="$(mktemp -d)"
trap 'kill "$quillon_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/cfg/quillon" "$work/home"
: > "$work/cfg/quillon/folders.txt"
XDG_CONFIG_HOME="$work/cfg" QUILLON_DRIVES="C=$tree" "$build/quillon" -style Fusion \
    > "$work/quillon.log" 2>&1 &
quillon_pid=$!
sleep 3
xdotool key alt+h
sleep 2
xdotool mousemove 5 5

for round in $(seq 1 "$rounds"); do
    for who in $( ((round % 2)) && echo "quillon qdirstat" || echo "qdirstat quillon"); do
        if [ "$who" = quillon ]; then
            out=$("$shown" "${quillon_area[@]}" 0 "$wait_s" -- xdotool key alt+t)
        else
            rm -f /tmp/qdirstat-"$(id -un)"/qdirstat.log
            out=$(HOME="$work/home" "$shown" "${qdirstat_area[@]}" 0 "$wait_s" -- qdirstat "$tree")
            read_s=$(grep -o 'Reading finished after [0-9.]* sec' /tmp/qdirstat-"$(id -un)"/qdirstat.log |
                     grep -o '[0-9.]*' || echo "?")
            out="$out (its reading: $read_s s)"
        fi
        echo "round $round $who: $out"
    done
done
