#!/usr/bin/env bash
# Classic BASIC programs from the shared folder: how many load, and how many run a script of answers for a
# few seconds without a run-time error. Skips cleanly when the folder is not there (a fresh clone).
#   bench/classic_programs.sh [BUILD_DIR] [SECONDS] [-v]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-3}
folder=$root/../shared/classic
if [ ! -d "$folder" ]; then
  echo "no folder of classic programs (../shared/classic): nothing to measure"
  exit 0
fi
ninja -C "$build" bench_classic_programs >/dev/null
exec "$build/bench/bench_classic_programs" "$folder" "$seconds" "${@:3}"
