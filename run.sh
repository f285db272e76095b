#!/usr/bin/env bash
# Sets up what is missing, builds the game and its data files into build/ and starts it from there.
set -euo pipefail
cd "$(dirname "$0")"
./deps/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target game
exec ./build/kestovar "$@"
