#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it for a fixed time.
#   run.sh TARGET.cpp OUTDIR SECONDS
# The target's first lines name the sources it links: "// sources: a.cpp b.cpp" (paths from the repo root),
# on as many such lines as it needs.
set -euo pipefail
target=$1 out=$2 seconds=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
name=$(basename "$target" .cpp)
mkdir -p "$out/$name.corpus"
read -r -a sources <<<"$(sed -n 's|^// sources:||p' "$target" | tr '\n' ' ')"
includes=()
includes+=(-I"$root/src")
# "// seeds: FOLDER" (from the repo root) starts the corpus with that folder's files.
for d in $(sed -n 's|^// seeds:||p' "$target"); do cp -n "$root/$d"/* "$out/$name.corpus/" 2>/dev/null || true; done
srcs=()
for s in "${sources[@]}"; do srcs+=("$root/$s"); done
clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "${includes[@]}" "${srcs[@]}" "$target" -o "$out/$name"
cd "$out"
"./$name" -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=1 "$name.corpus" 2>&1 | tail -n 12
