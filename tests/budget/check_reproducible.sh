#!/usr/bin/env bash
# The win32 programs are reproducible: two copies of the source in folders of different names and
# depths, each built in a tree of its own, give argcon.exe and argbox.exe identical to the byte.
# Skipped (77) when mingw-w64 or Python 3 (which the win32 build needs) is missing.
# Usage: check_reproducible.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$1 work_dir=$2

for tool in i686-w64-mingw32-g++ i686-w64-mingw32-windres python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing; install it with: apt-get install -y --no-install-recommends g++-mingw-w64-i686-posix python3"
    exit 77
  fi
done

rm -rf "$work_dir"
copies=("$work_dir/first" "$work_dir/second/a/much/longer/folder name")
for copy in "${copies[@]}"; do
  mkdir -p "$copy/source"
  # Without any build tree (a folder that holds a CMakeCache.txt), wherever it is: WORK_DIR lies
  # within one, and a copy that took it along would copy itself.
  tar -C "$source_dir" --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$copy/source" -xf -
  cmake -S "$copy/source" -B "$copy/build" -DCMAKE_TOOLCHAIN_FILE="$copy/source/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORVANEL_TESTS=OFF >/dev/null
  cmake --build "$copy/build" -j"$(nproc)" >/dev/null
done

failed=0
for program in argcon argbox; do
  if cmp "${copies[0]}/build/$program.exe" "${copies[1]}/build/$program.exe"; then
    echo "$program.exe: identical in both builds ($(sha256sum <"${copies[0]}/build/$program.exe" | cut -c1-16)...)"
  else
    echo "FAIL $program.exe differs between the builds in ${copies[0]} and ${copies[1]}"
    failed=1
  fi
done
exit $failed
