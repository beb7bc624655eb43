#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs one of them.
#   fuzz/run.sh TARGET [SECONDS]      e.g. fuzz/run.sh reply_frame 600
# New inputs go to fuzz/corpus/TARGET/ (the stored seeds are read from there too).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
target="${1:?target name, e.g. reply_frame}"
seconds="${2:-60}"
command -v clang++ >/dev/null || { apt-get update -qq && apt-get install -y -qq clang libclang-rt-14-dev; }
build="$here/../fuzz-build"
[ -f "$build/build.ninja" ] || CXX=clang++ cmake -S "$here" -B "$build" -G Ninja
cmake --build "$build" --target "$target"
corpus="$here/corpus/$target"
mkdir -p "$corpus"
# The first folder is where libFuzzer writes what it finds; a crash's input lands in the
# current folder as crash-*.
"$build/$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
