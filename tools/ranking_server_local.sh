#!/usr/bin/env bash
# Tries the online ranking out with one command: a throwaway PostgreSQL cluster in a folder and
# kestovar-server on it, until Ctrl-C, which stops both and removes the folder.
#   tools/ranking_server_local.sh [--build BUILD_FOLDER] [--listen ADDRESS:PORT] [SERVER OPTIONS...]
# (default build/ and 127.0.0.1:8080; builds the server first when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
listen=127.0.0.1:8080
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --listen) listen=$2; shift 2 ;;
    *) extra+=("$1"); shift ;;
  esac
done
if [ ! -x "$build/kestovar-server" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --target kestovar-server kestovar-headless game
fi
folder=$(mktemp -d /tmp/kestovar-ranking-XXXXXX)
rmdir "$folder"
cleanup() {
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  tools/pg_cluster.sh stop "$folder"
  echo "Stopped; $folder removed."
}
trap cleanup EXIT
trap 'exit 130' INT TERM
tools/pg_cluster.sh start "$folder"
echo "PostgreSQL in $folder ($(cat "$folder/conninfo")); the server on http://$listen (Ctrl-C stops both)"
"$build/kestovar-server" --listen "$listen" --database "$(cat "$folder/conninfo")" "${extra[@]}" &
server=$!
wait "$server"
