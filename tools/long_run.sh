#!/usr/bin/env bash
# The long runs, apart from ./test.sh:
#   1. the title and its demonstration looping for an hour of game time (216,000 frames) in the
#      headless runner, its resident memory sampled as it goes; fails when memory keeps growing;
#   2. whole games under AddressSanitizer + UndefinedBehaviorSanitizer (the sanitizer build's
#      whole-game tests), and ten minutes of title and demonstration there; fails on any report.
#
#   tools/long_run.sh [--minutes N] [--skip-build] [--no-sanitizer]
# Builds into build/ and build-asan/ as ./test.sh does (unless --skip-build).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=60
build=1
sanitizer=1
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --skip-build) build=0; shift ;;
    --no-sanitizer) sanitizer=0; shift ;;
    *) echo "usage: tools/long_run.sh [--minutes N] [--skip-build] [--no-sanitizer]" >&2; exit 2 ;;
  esac
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
jobs=$(nproc)

if [ "$build" = 1 ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs"
  if [ "$sanitizer" = 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTOVAR_SANITIZE=ON >/dev/null
    cmake --build build-asan -j "$jobs"
  fi
fi

echo "== Title and demonstration, $minutes minutes of game time"
python3 tools/memory_watch.py build "$minutes"

if [ "$sanitizer" = 1 ]; then
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  echo "== Whole games under the sanitizers"
  (cd build-asan && ./test_whole --gtest_filter='*FullGame*:LostGame*:BattleTrouble*' && ./test_bosses_run)
  echo "== Title and demonstration under the sanitizers, 10 minutes of game time"
  python3 tools/memory_watch.py build-asan 10 --no-memory-check
fi
echo "Long runs passed."
