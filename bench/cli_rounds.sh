#!/usr/bin/env bash
# The command line against the command-line tools people already use, in
# alternated rounds (rounds_lib.sh), every time the whole process's wall time
# and peak memory (GNU time):
#   MODE=dups   quillon duplicates --contents against jdupes -r, rmlint and
#               fdupes -r; ratios are quillon's time over each peer's
#   MODE=walk   quillon hogs and quillon folders against du -sx, ncdu and gdu;
#               ratios are each one's time over du's
#   MODE=start  the time from starting `quillon hogs` on a folder of ten files
#               to its first line of output (median of RUNS, default 50), in the
#               folder's table, sizes as bytes
#
#   bench/cli_rounds.sh [TREE [BUILD_DIR]]
#   ROUNDS=5  COLD=1 (cold rounds drop the page cache: root only)
#   PEERS="jdupes rmlint fdupes" (dups) or "du ncdu gdu" (walk)
#   CSV=1     (walk) also `quillon hogs --csv`
#   BEFORE=BUILD_DIR  quillon of another build (an older commit) runs as well,
#             as "NAME-before", in the same rounds: every ratio of both builds is
#             taken against the peer of its own round (start: the two builds
#             started in turn, run by run)
# TREE defaults to the reference tree tree1m in the data folder, BUILD_DIR to
# build-bench (the program `quillon` in it is built when missing).
#
# What each one is asked: the files below TREE on its file system, hidden
# files left out where the tool can (quillon and jdupes -A, fdupes -A; rmlint
# leaves them out by default); output to /dev/null.
set -euo pipefail
source "$(dirname "$0")/rounds_lib.sh"
build="${2:-$bench_dir/../build-bench}"
if [ "${BENCH_SETUP:-1}" != 0 ]; then
    "$bench_dir/setup.sh" --tools >&2
    [ -x "$build/quillon" ] || "$bench_dir/setup.sh" "$build" quillon >&2
fi
quillon="$build/quillon"
[ -x "$quillon" ] || { echo "no $quillon" >&2; exit 1; }
before="${BEFORE:+$BEFORE/quillon}"
[ -z "$before" ] || [ -x "$before" ] || { echo "no $before" >&2; exit 1; }
mode="${MODE:-dups}"
rounds="${ROUNDS:-5}"
cold="${COLD:-1}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$mode" = start ]; then
    mkdir -p "$work/ten"
    # Names of the kinds a home folder holds: each type is looked up.
    i=0
    for name in notes.txt photo.jpg song.mp3 report.pdf sheet.ods archive.tar.gz script.sh \
                page.html movie.mkv README; do
        i=$((i + 1)); head -c $((i * 100)) /dev/zero > "$work/ten/$name"
    done
    python3 - "$work/ten" "${RUNS:-50}" "$quillon" $before <<'PY'
import statistics, subprocess, sys, time
folder, runs, progs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
times = {prog: [] for prog in progs}
for r in range(runs):
    # The builds in turn, the first of them changing each run.
    for prog in progs[r % len(progs):] + progs[:r % len(progs)]:
        start = time.perf_counter()
        p = subprocess.Popen([prog, "hogs", "--bytes", "-q", folder], stdout=subprocess.PIPE)
        p.stdout.readline()
        times[prog].append(time.perf_counter() - start)
        p.stdout.read()
        p.wait()
for prog in progs:
    t = sorted(times[prog])
    print(f"{prog}: start-up to the first line: median {statistics.median(t) * 1000:.1f} ms, "
          f"fastest {t[0] * 1000:.1f} ms, slowest {t[-1] * 1000:.1f} ms ({runs} runs)")
PY
    exit 0
fi

tree="${1:-$(reference_tree tree1m)}"
tree="$(cd "$tree" && pwd)"
case "$mode" in
dups) peers=(${PEERS:-jdupes rmlint fdupes}); names=(quillon); reference=quillon
      order=reference-per ;;
walk) peers=(${PEERS:-du ncdu gdu}); names=(hogs folders); reference=du
      [ "${CSV:-0}" = 1 ] && names+=(hogs-csv)
      order=per-reference ;;
*) echo "MODE is dups, walk or start" >&2; exit 2 ;;
esac
if [ -n "$before" ]; then
    ours=("${names[@]}")
    for n in "${ours[@]}"; do names+=("$n-before"); done
fi
names+=("${peers[@]}")
for p in "${peers[@]}"; do
    command -v "$p" >/dev/null || { echo "$p is not installed (bench/setup.sh --tools)" >&2; exit 1; }
done

command_of() {
    local q="$quillon" name="$1"
    if [[ "$name" == *-before ]]; then q="$before"; name="${name%-before}"; fi
    case "$name" in
    quillon) echo "$q" duplicates --contents -q --bytes "$tree" ;;
    hogs) echo "$q" hogs -q --bytes "$tree" ;;
    hogs-csv) echo "$q" hogs -q --csv "$tree" ;;
    folders) echo "$q" folders --all -q --bytes "$tree" ;;
    jdupes) echo jdupes -r -q -A -1 "$tree" ;;
    fdupes) echo fdupes -r -q -A "$tree" ;;
    rmlint) echo rmlint -x -T df -o fdupes:/dev/null "$tree" ;;
    du) echo du -sx "$tree" ;;
    ncdu) echo ncdu -0 -x -o /dev/null "$tree" ;;
    gdu) echo gdu -n -p -x "$tree" ;;
    esac
}

run() { # temperature name -> "seconds MB"
    local temp="$1" name="$2" start end kb
    drop "$temp"
    start=$(now)
    /usr/bin/time -f '%M' -o "$work/time" $(command_of "$name") >/dev/null 2>"$work/err" || true
    end=$(now)
    kb=$(tail -1 "$work/time")
    echo "$(echo "$end - $start" | bc -l) $(echo "$kb / 1024" | bc -l)"
}

temps=(warm)
[ "$cold" = 1 ] && temps+=(cold)
du -sx "$tree" >/dev/null
alternate_rounds "$rounds" "$reference" "$order"
report "$reference"
