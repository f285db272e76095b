#!/usr/bin/env bash
# Sets up what is missing, builds from scratch and runs every test: the normal build, then the
# sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer). Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./deps/setup.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTOVAR_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTOVAR_SANITIZE=ON -DKESTOVAR_WERROR=ON
cmake --build build-asan -j "$jobs"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE nosan
echo "All tests passed."
