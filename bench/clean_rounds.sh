#!/usr/bin/env bash
# The quick clean's listing against du -sx on one tree, warm, in alternated
# rounds: each round runs du, the quick clean with the default walker threads
# and with one, starting one step further along the list than the round
# before. Each quick-clean time is divided by the du time of its own round;
# the median of those ratios is what counts (the goal: at most 0.8x du).
#   bench/clean_rounds.sh [TREE [BUILD_DIR]]      ROUNDS=5
# Extra patterns: PATTERNS='*.log *.tmp'.
# TREE defaults to the reference tree tree1mh (with its hidden folders) in
# the data folder (made by gen_tree.py when missing), BUILD_DIR to build-bench;
# the tools the rounds run are installed and missing programs built first
# (rounds_lib.sh bench_setup).
set -euo pipefail
source "$(dirname "$0")/rounds_lib.sh"
build="${2:-$bench_dir/../build-bench}"
bench_setup "$build" bench_clean
tree="${1:-$(reference_tree tree1mh)}"
rounds="${ROUNDS:-5}"
clean="$build/bench/bench_clean"
read -r -a patterns <<<"${PATTERNS:-}"

names=(du clean clean1)
run() { # temperature name -> seconds
    local s e out
    case "$2" in
    du) s=$(now); du -sx "$tree" >/dev/null; e=$(now); echo "$e - $s" | bc -l ;;
    clean) out=$("$clean" "$tree" "${patterns[@]}" | head -1)
           sed -E 's/.*scan_s=([0-9.]+).*/\1/' <<<"$out" ;;
    clean1) out=$(QUILLON_WALK_THREADS=1 "$clean" "$tree" "${patterns[@]}" | head -1)
            sed -E 's/.*scan_s=([0-9.]+).*/\1/' <<<"$out" ;;
    esac
}

temps=(warm)
du -sx "$tree" >/dev/null # warm the caches once
alternate_rounds "$rounds" du per-reference
report du
"$clean" "$tree" "${patterns[@]}" | head -1
