#!/usr/bin/env bash
# Runs a command while every core is kept busy, as a loaded CI machine is: one busy loop per core,
# started before the command and stopped after it however it ends (Ctrl+C included). The command's
# exit status is the script's.
# Usage: tests/load.sh COMMAND [ARGUMENT...]
#   e.g. tests/load.sh ctest --test-dir build-dev -LE 'wine|browser|release' --repeat until-fail:20
# LOAD_LOOPS=N runs N busy loops instead of one per core.
set -euo pipefail

if [ $# -eq 0 ] || [ "$1" = --help ] || [ "$1" = -h ]; then
  sed -n '2,7s/^# \{0,1\}//p' "$0"
  [ $# -eq 0 ] && exit 2 || exit 0
fi

loops=()
stop_loops() {
  if [ ${#loops[@]} -gt 0 ]; then
    kill "${loops[@]}" 2>/dev/null || true
    wait "${loops[@]}" 2>/dev/null || true
  fi
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

count=${LOAD_LOOPS:-$(nproc)}
for _ in $(seq "$count"); do
  (trap - EXIT INT TERM HUP; while :; do :; done) &
  loops+=($!)
done
echo "load.sh: $count busy loops running; $*" >&2
status=0
"$@" || status=$?
exit "$status"
