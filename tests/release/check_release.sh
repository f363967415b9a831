#!/usr/bin/env bash
# What a user gets: `cmake --install` of BUILD_DIR into a fresh prefix gives exactly the files that
# the README lists for the Linux archive; ./release builds both archives, whose listings are exactly
# the README's; the zip's SHA256SUMS holds, and the archived native argcon runs.
# The archives need mingw-w64: without it only the install is checked, then the test is skipped (77).
# Usage: check_release.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION
set -euo pipefail

source_dir=$1 build_dir=$2 work_dir=$3 version=$4
win32=orvanel-$version-win32 linux=orvanel-$version-linux-x86_64
rm -rf "$work_dir" && mkdir -p "$work_dir"

# The README's listing of an archive: its lines that begin with the archive's folder, sorted.
listed() { grep -E "^$1/" "$source_dir/README.md" | LC_ALL=C sort; }
# Files only, relative, sorted.
files_in() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }
# Compares a listing with the README's: same_as NAME ACTUAL EXPECTED
same_as() {
  if [ -z "$3" ]; then echo "FAIL the README lists nothing for $1"; return 1; fi
  if ! diff <(echo "$3") <(echo "$2") >"$work_dir/difference"; then
    echo "FAIL $1 differs from the README's listing (< README, > actual):"; cat "$work_dir/difference"; return 1
  fi
  echo "$1: $(wc -l <<<"$2") files, as the README lists"
}

failed=0
cmake --install "$build_dir" --prefix "$work_dir/prefix" >/dev/null
same_as "cmake --install" "$(files_in "$work_dir/prefix")" "$(listed "$linux" | sed "s|^$linux/||")" || failed=1

if ! command -v i686-w64-mingw32-g++ >/dev/null; then
  echo "SKIPPED: the win32 archive needs mingw-w64; install it with: apt-get install -y --no-install-recommends g++-mingw-w64-i686-posix"
  [ "$failed" = 0 ] && exit 77 || exit 1
fi

"$source_dir/release" "$work_dir/release" >/dev/null
mkdir -p "$work_dir/unpacked"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$work_dir/release/$win32.zip" "$work_dir/unpacked"
tar -xzf "$work_dir/release/$linux.tar.gz" -C "$work_dir/unpacked"
same_as "$win32.zip" "$(files_in "$work_dir/unpacked" | grep "^$win32/")" "$(listed "$win32")" || failed=1
same_as "$linux.tar.gz" "$(files_in "$work_dir/unpacked" | grep "^$linux/")" "$(listed "$linux")" || failed=1

if (cd "$work_dir/unpacked/$win32" && sha256sum --quiet -c SHA256SUMS); then
  echo "$win32.zip: SHA256SUMS holds"
else
  echo "FAIL $win32.zip: SHA256SUMS does not hold"; failed=1
fi
status=0
output=$(setsid -w "$work_dir/unpacked/$linux/bin/argcon" x </dev/null) || status=$?
if [ "$status" = 255 ] && [ "${output%%$'\r'*}" = "ORVANEL by Kestrum" ]; then
  echo "$linux.tar.gz: bin/argcon runs"
else
  echo "FAIL $linux.tar.gz: bin/argcon without a terminal gave status $status and: $output"; failed=1
fi
exit $failed
