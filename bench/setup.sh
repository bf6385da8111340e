#!/usr/bin/env bash
# Installs what the benchmarks need (apt-get, only for the packages that are
# missing, as scripts/setup.sh does for the build) and builds the benchmark
# programs.
#   bench/setup.sh [BUILD_DIR] [TARGET...]   the packages, then the build (default
#                                            build-bench, Release when new, every
#                                            program: bench_all)
#   bench/setup.sh --tools                   the packages only
# The round scripts call it themselves (BENCH_SETUP=0 leaves it out).
#
# What the scripts run, by package: du, cp, rm, sync (coreutils), find and xargs
# (findutils), bc, GNU time (/usr/bin/time), python3; the peers of the duplicate
# rounds (jdupes, fdupes, rmlint); the walk rounds' ncdu and gdu; the removal comparison's zip, unzip and gio
# (libglib2.0-bin); the screen-reader and small-files rounds' dbus-run-session
# (dbus), at-spi-bus-launcher (at-spi2-core) and Xvfb (xvfb) when no DISPLAY is
# given; the map comparison's qdirstat. The build adds Google Benchmark
# (bench_protected).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/packages.sh"

bench_packages=(libbenchmark-dev coreutils findutils bc time python3
                jdupes fdupes rmlint ncdu gdu zip unzip libglib2.0-bin
                dbus at-spi2-core xvfb qdirstat libx11-dev)

if [ "${1:-}" = --tools ]; then
    install_missing "${bench_packages[@]}"
    exit 0
fi

build="${1:-$here/build-bench}"
[ "$#" -gt 0 ] && shift
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(bench_all)

install_missing "${build_packages[@]}" "${bench_packages[@]}"
config=(-DQUILLON_BENCH=ON)
[ -f "$build/CMakeCache.txt" ] || config+=(-DCMAKE_BUILD_TYPE=Release)
cmake -S "$here" -B "$build" "${config[@]}"
cmake --build "$build" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target "${targets[@]}"
