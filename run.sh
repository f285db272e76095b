#!/usr/bin/env bash
# Sets up what is missing, builds into build/ and starts the game from there.
set -euo pipefail
cd "$(dirname "$0")"
./deps/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kestovar
exec ./build/kestovar "$@"
