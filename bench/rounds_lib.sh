# Sourced by the *_rounds.sh scripts. Contenders run in alternated rounds:
# each round runs every contender once, starting one step further along the
# list than the round before, so no contender always runs first or always
# follows the same one, and every ratio is taken within one round.
#
# The caller sets `names` (the contenders, the reference among them) and
# `temps` (warm; cold where the caches are dropped before each run), defines
#   run TEMP NAME      prints "seconds [peak memory in MB]"
#   before_round TEMP  (optional) runs before each round of that temperature
# and calls
#   alternate_rounds ROUNDS REFERENCE per-reference|reference-per
#     per-reference: each contender's time over the reference's (du as the yardstick)
#     reference-per: the reference's time over each contender's (quillon against peers)
#   report REFERENCE   median time, median of the round ratios and the highest
#                      memory (MEM_LABEL, "peak" unless set) of every contender
#
# Before the rounds a script calls
#   bench_setup BUILD TARGET...   the packages the rounds run (bench/setup.sh
#                                 --tools) and, when a program is missing, the
#                                 build of BUILD (BENCH_SETUP=0 leaves both out)
#   reference_tree NAME           prints the path of a reference tree in the
#                                 data folder, made by gen_tree.py if missing
#   ensure_display                DISPLAY as given, else an Xvfb of its own
# Trees and work folders live in the data folder: QUILLON_BENCH_DATA, else
# bench/data (ignored by git); the benchmark programs default to it as well.

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench_data="${QUILLON_BENCH_DATA:-$bench_dir/data}"
[[ "$bench_data" == /* ]] || bench_data="$PWD/$bench_data"

bench_setup() {
    local build="$1" t
    shift
    [ "${BENCH_SETUP:-1}" = 0 ] && return 0
    "$bench_dir/setup.sh" --tools >&2
    for t in "$@"; do
        if [ ! -x "$build/bench/$t" ]; then
            "$bench_dir/setup.sh" "$build" "$@" >&2
            return
        fi
    done
}

# The trees of docs/benchmarks.md, by name.
reference_tree() {
    local name="$1" args
    case "$name" in
    tree1m) args=(--files 1000000 --seed 7 --no-hidden) ;;
    tree1mh) args=(--files 1000000 --seed 7) ;;
    tree200k) args=(--files 200000 --seed 7 --no-hidden) ;;
    tree20k) args=(--files 20000 --seed 7 --no-hidden) ;;
    *) echo "no reference tree called $name" >&2; return 1 ;;
    esac
    if [ -e "$bench_data/$name" ] && [ ! -f "$bench_data/$name.manifest.json" ]; then
        # The manifest is written last: without it the tree is incomplete.
        echo "$bench_data/$name has no manifest (an interrupted generation?): remove it" >&2
        return 1
    fi
    if [ ! -e "$bench_data/$name" ]; then
        echo "making $bench_data/$name: gen_tree.py ${args[*]}" >&2
        mkdir -p "$bench_data"
        "$bench_dir/gen_tree.py" "${args[@]}" --out "$bench_data/$name" >/dev/null
    fi
    echo "$bench_data/$name"
}

ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
    if [ ! -s "$number" ]; then
        echo "Xvfb did not start" >&2; rm -f "$number"; return 1
    fi
    export DISPLAY=":$(head -1 "$number")"
    rm -f "$number"
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    echo "DISPLAY=$DISPLAY (Xvfb)" >&2
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }
drop() { if [ "$1" = cold ]; then sync; echo 3 > /proc/sys/vm/drop_caches; fi; }

declare -A times ratios mems
ratio_order=per-reference

alternate_rounds() {
    local rounds="$1" reference="$2" r k temp name t m
    ratio_order="$3"
    for r in $(seq "$rounds"); do
        for temp in "${temps[@]}"; do
            if declare -F before_round >/dev/null; then before_round "$temp"; fi
            local -A round=()
            for k in "${!names[@]}"; do
                name="${names[$(( (k + r) % ${#names[@]} ))]}"
                m=""
                read -r t m < <(run "$temp" "$name")
                round[$name]=$t
                times[$temp.$name]+="$t "
                if [ -n "$m" ]; then mems[$temp.$name]+="$m "; fi
            done
            for name in "${names[@]}"; do
                [ "$name" = "$reference" ] && continue
                if [ "$ratio_order" = per-reference ]; then
                    ratios[$temp.$name]+="$(echo "${round[$name]} / ${round[$reference]}" | bc -l) "
                else
                    ratios[$temp.$name]+="$(echo "${round[$reference]} / ${round[$name]}" | bc -l) "
                fi
            done
            unset round
        done
        echo "round $r done (load: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    done
}

report() {
    local reference="$1" temp name t q m line over
    for temp in "${temps[@]}"; do
        for name in "${names[@]}"; do
            t=$(tr ' ' '\n' <<<"${times[$temp.$name]}" | grep . | median)
            line=$(printf '%s %-8s median %8.3f s' "$temp" "$name" "$t")
            if [ "$name" != "$reference" ]; then
                q=$(tr ' ' '\n' <<<"${ratios[$temp.$name]}" | grep . | median)
                over="$name/$reference"
                [ "$ratio_order" = per-reference ] || over="$reference/$name"
                line+=$(printf '  %s: median of round ratios %.2f' "$over" "$q")
            fi
            if [ -n "${mems[$temp.$name]:-}" ]; then
                m=$(tr ' ' '\n' <<<"${mems[$temp.$name]}" | grep . | sort -g | tail -1)
                line+=$(printf '  %s %.1f MB' "${MEM_LABEL:-peak}" "$m")
            fi
            echo "$line  (runs: ${times[$temp.$name]})"
        done
    done
}
