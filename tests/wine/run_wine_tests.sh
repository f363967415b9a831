#!/usr/bin/env bash
# End to end under Wine: records what the native programs write for the same command lines, then runs
# the Win32 driver of WIN32_DIR (the win32 tree that the test win32_tree builds) on each case file
# under Wine, on a terminal (`script`), with an X display (Xvfb) for the boxes. The Wine prefix and
# the work files are kept in BUILD_DIR.
# Usage: run_wine_tests.sh SOURCE_DIR BUILD_DIR WIN32_DIR NATIVE_ARGCON NATIVE_ARGBOX NATIVE_OUTPUTS [CASES:LOCALE...]
# CASES:LOCALE pairs run those case files with the driver and the programs of WIN32_DIR itself.
# Without them it runs the case files of tests/wine/cases, each under its locale; the
# cases of code page 65001, which no locale gives under Wine, with the copies of the driver and of both
# programs whose manifests ask for the UTF-8 code page (WIN32_DIR/utf8); and last a few cases on copies
# of the programs moved to another image base, so that a broken relocation table cannot pass.
set -euo pipefail

source_dir=$1 build_dir=$2 win32_dir=$3 native_argcon=$4 native_argbox=$5 native_outputs=$6
shift 6
case_sets=("$@")
skip_status=77
install_command="dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends g++-mingw-w64-i686-posix wine wine32:i386 xvfb python3"

for tool in i686-w64-mingw32-g++ i686-w64-mingw32-objdump i686-w64-mingw32-windres wine wineboot wineserver Xvfb script python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing; install the win32 toolchain and Wine with: $install_command"
    exit $skip_status
  fi
done

run_dir=$build_dir/wine-run
export WINEPREFIX=$build_dir/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$win32_dir/.built" ]; then
  echo "FAIL the win32 tree $win32_dir is not built (its setup test, win32_tree, did not pass)"
  exit 1
fi

failed=0
rm -rf "$run_dir"
mkdir -p "$run_dir/expected" "$run_dir/work"

if [ ! -f "$WINEPREFIX/.ready" ]; then
  echo "== making the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  wineboot -i >"$build_dir/wineboot.log" 2>&1
  # Without a window manager every GUI process would wait about 2 s at exit.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$build_dir/wineboot.log" 2>&1
  wineserver -w
  touch "$WINEPREFIX/.ready"
fi

# A display of our own for the boxes, on a free number that Xvfb picks, large enough for the box of
# a 32767-byte line, whose icon is read from the screen.
Xvfb -displayfd 3 -screen 0 8192x2560x24 -nolisten tcp 3>"$run_dir/display" 2>"$run_dir/xvfb.log" &
xvfb_pid=$!
# script's standard input: a FIFO that stays open, since at its end script would send a NUL byte
# that Wine turns into a key record.
mkfifo "$run_dir/input"
exec 4<>"$run_dir/input"
cleanup() {
  exec 4>&-
  timeout 30 wineserver -w || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$run_dir/display" ] && break; sleep 0.1; done
if [ ! -s "$run_dir/display" ]; then
  echo "FAIL Xvfb did not start:"; cat "$run_dir/xvfb.log"; exit 1
fi
export DISPLAY=:$(head -n1 "$run_dir/display")

# Runs a driver on one case file with the locale that gives its ANSI code page; Wine takes it from
# LC_ALL here (LANG alone leaves it at 1252 on a machine without that system locale).
# Usage: run_cases CASE_FILE LOCALE PROGRAM_DIR [DRIVER_DIR]
run_cases() {
  local case_file=$1 locale=$2 program_dir=$3 driver=${4:-$win32_dir/tests/wine/driver}/wine_driver.exe
  local name
  name=$(basename "$case_file" .txt)
  "$native_outputs" "$case_file" "$run_dir/expected" "$native_argcon" "$native_argbox"
  echo "== $name cases under Wine (LC_ALL=$locale)"
  local command status=0
  command=$(printf '%q ' env LC_ALL="$locale" wine "$driver" "$case_file" "$run_dir/expected" "$program_dir" \
    "$run_dir/work" "$run_dir/$name-results.txt")
  script -qec "$command" /dev/null <"$run_dir/input" >"$run_dir/$name-terminal.log" 2>&1 || status=$?
  cat "$run_dir/$name-results.txt" 2>/dev/null || echo "FAIL the driver left no results (status $status)"
  if [ "$status" -ne 0 ]; then failed=1; fi
}
if [ ${#case_sets[@]} -gt 0 ]; then
  for cases in "${case_sets[@]}"; do run_cases "${cases%:*}" "${cases##*:}" "$win32_dir"; done
  exit $failed
fi
run_cases "$source_dir/tests/wine/cases/cp1252.txt" en_US.UTF-8 "$win32_dir"
run_cases "$source_dir/tests/wine/cases/cp932.txt" ja_JP.UTF-8 "$win32_dir"
run_cases "$source_dir/tests/wine/cases/cp65001.txt" en_US.UTF-8 "$win32_dir/utf8" "$win32_dir/utf8"

# The programs moved from their base 0x400000 to 0x10000000, a free address under Wine, as a rebasing
# tool moves them.
mkdir -p "$run_dir/rebased"
for program in argcon argbox; do
  python3 "$source_dir/tests/pe_tool.py" rebase "$win32_dir/$program.exe" "$run_dir/rebased/$program.exe" 0x10000000
done
run_cases "$source_dir/tests/wine/cases/rebased.txt" en_US.UTF-8 "$run_dir/rebased"
exit $failed
