#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in a folder, for the ranking server's tests and for trying the
# server out (tools/ranking_server_local.sh):
#   tools/pg_cluster.sh start FOLDER     makes FOLDER, a cluster in it listening only on a Unix
#                                        socket in FOLDER, and a database "kestovar"; writes the
#                                        connection string to FOLDER/conninfo
#   tools/pg_cluster.sh stop FOLDER      stops it and removes FOLDER
#   tools/pg_cluster.sh pause|resume FOLDER   stops or starts the same cluster, keeping its data
# Run as root (as CI does), the cluster belongs to the postgres user, as PostgreSQL requires.
set -euo pipefail
action=${1:?usage: pg_cluster.sh start|stop|pause|resume FOLDER}
folder=${2:?usage: pg_cluster.sh start|stop|pause|resume FOLDER}
bin=${PG_BIN:-}
if [ -z "$bin" ]; then
  for candidate in /usr/lib/postgresql/*/bin; do
    [ -x "$candidate/initdb" ] && bin=$candidate
  done
fi
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg_cluster.sh: no PostgreSQL server programs (Debian package postgresql)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}
# The socket's path must stay short (about 100 bytes), so the port is a fixed number: the
# folder is private and nothing listens on TCP.
port=5432
ctl() { as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" "$@"; }
start_server() {
  ctl -w -t 60 -o "-c listen_addresses='' -k $folder -p $port -c fsync=off -c max_connections=200" start >/dev/null
}
case $action in
  start)
    if [ -e "$folder/data" ]; then
      echo "pg_cluster.sh: $folder already holds a cluster" >&2
      exit 1
    fi
    mkdir -p "$folder"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$folder"
    as_owner "$bin/initdb" -D "$folder/data" -U kestovar --auth=trust -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 || {
      cat "$folder/initdb.log" >&2
      exit 1
    }
    start_server || { cat "$folder/server.log" >&2; exit 1; }
    as_owner "$bin/createdb" -h "$folder" -p $port -U kestovar kestovar
    echo "host=$folder port=$port user=kestovar dbname=kestovar" >"$folder/conninfo.tmp"
    mv "$folder/conninfo.tmp" "$folder/conninfo"
    ;;
  pause)
    ctl -w -t 60 -m fast stop >/dev/null
    ;;
  resume)
    start_server
    ;;
  stop)
    if [ -e "$folder/data/postmaster.pid" ]; then
      ctl -w -t 60 -m immediate stop >/dev/null || true
    fi
    rm -rf "$folder"
    ;;
  *)
    echo "pg_cluster.sh: unknown action $action" >&2
    exit 2
    ;;
esac
