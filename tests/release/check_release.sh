#!/usr/bin/env bash
# What a user gets: `cmake --install` of BUILD_DIR's programs (the component the archive and the .deb
# carry; the C++ package is tests/consumer's) into a fresh prefix gives exactly the files that the
# README lists for the Linux archive; ./release builds both archives and the .deb, whose listings
# are exactly the README's; the zip's SHA256SUMS holds, every relative link of a document an archive
# ships leads to a file in it, the entries of both archives are as a reproducible archive has them
# (check_archive.py, at the day of the version's entry in CHANGELOG.md), and the archived native
# programs run. The .deb: its control fields, modes and owners, its compressed man pages and
# changelog, lintian clean (when lintian is there), its programs run from an extracted copy. Last,
# ./release run in a copy of the source in another folder, its files of another time, gives the same
# bytes of all three.
# The archives need mingw-w64: without it only the install is checked, then the test is skipped (77).
# Usage: check_release.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION
set -euo pipefail

source_dir=$1 build_dir=$2 work_dir=$3 version=$4
# The release's time is the day of the version's entry here, whatever the caller's environment holds.
unset SOURCE_DATE_EPOCH
win32=orvanel-$version-win32 linux=orvanel-$version-linux-x86_64 deb=orvanel_${version}_amd64.deb
rm -rf "$work_dir" && mkdir -p "$work_dir"

# The README's listing of an archive: its lines that begin with the archive's folder, sorted.
listed() { grep -E "^$1/" "$source_dir/README.md" | LC_ALL=C sort; }
# The README's listing of the .deb: its lines that begin with /usr/, sorted.
listed_in_deb() { grep -E "^/usr/" "$source_dir/README.md" | LC_ALL=C sort; }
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
cmake --install "$build_dir" --prefix "$work_dir/prefix" --component programs >/dev/null
same_as "cmake --install" "$(files_in "$work_dir/prefix")" "$(listed "$linux" | sed "s|^$linux/||")" || failed=1

if ! command -v i686-w64-mingw32-g++ >/dev/null; then
  echo "SKIPPED: the win32 archive needs mingw-w64; install it with: apt-get install -y --no-install-recommends g++-mingw-w64-i686-posix"
  [ "$failed" = 0 ] && exit 77 || exit 1
fi
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: the .deb needs dpkg-deb; install it with: apt-get install -y --no-install-recommends dpkg"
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
# The release's time, told by the heading of the version's entry.
release_day=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\s*$/\1/p" "$source_dir/CHANGELOG.md")
release_time=$(date -u -d "$release_day" +%s)
for archive in "$win32.zip" "$linux.tar.gz"; do
  python3 "$source_dir/tests/release/check_archive.py" "$work_dir/release/$archive" "$release_time" || failed=1
  folder=$work_dir/unpacked/${archive%.zip}
  folder=${folder%.tar.gz}
  mapfile -t documents < <(find "$folder" -name '*.md' | LC_ALL=C sort)
  if [ "${#documents[@]}" -gt 0 ]; then
    python3 "$source_dir/tests/release/check_links.py" "$folder" "${documents[@]}" | sed "s|^|$archive: |" || failed=1
  else
    echo "$archive: ships no Markdown document"
  fi
done
# Without a terminal argcon shows its banner and ends at once with 255; argbox writes its caption and
# text; argline writes a quoted line: runs_as_shipped WHAT BIN_DIR
runs_as_shipped() {
  local status=0 output
  output=$(setsid -w "$2/argcon" x </dev/null) || status=$?
  if [ "$status" = 255 ] && [ "${output%%$'\r'*}" = "ORVANEL by Kestrum" ]; then
    echo "$1: argcon runs"
  else
    echo "FAIL $1: argcon without a terminal gave status $status and: $output"; failed=1
  fi
  status=0
  output=$(setsid -w "$2/argbox" '"a b"' c </dev/null) || status=$?
  if [ "$status" = 0 ] && [ "$output" = $'Orvanel.\na b c ' ]; then
    echo "$1: argbox runs"
  else
    echo "FAIL $1: argbox without a terminal gave status $status and: $output"; failed=1
  fi
  status=0
  output=$("$2/argline" quote --program p 'a b' 'c"d') || status=$?
  if [ "$status" = 0 ] && [ "$output" = 'p "a b" c\"d' ]; then
    echo "$1: argline runs"
  else
    echo "FAIL $1: argline quote gave status $status and: $output"; failed=1
  fi
}
runs_as_shipped "$linux.tar.gz" "$work_dir/unpacked/$linux/bin"

# The .deb.
package=$work_dir/release/$deb
extracted=$work_dir/deb-extracted
dpkg-deb -x "$package" "$extracted"
control() { dpkg-deb -f "$package" "$1"; }
for field in Package:orvanel Version:"$version" Architecture:amd64 Section:devel Priority:optional; do
  [ "$(control "${field%%:*}")" = "${field#*:}" ] || { echo "FAIL $deb: ${field%%:*} is '$(control "${field%%:*}")', not '${field#*:}'"; failed=1; }
done
grep -qE '^[^<>]+ <[^@ ]+@[^@ ]+>$' <<<"$(control Maintainer)" || { echo "FAIL $deb: Maintainer '$(control Maintainer)' is not a name and an address"; failed=1; }
description=$(control Description)
synopsis=$(head -1 <<<"$description")
if [ -z "$synopsis" ] || [ "${#synopsis}" -gt 80 ] || [ "$(wc -l <<<"$description")" -lt 3 ]; then
  echo "FAIL $deb: the description has no synopsis of at most 80 characters or no extended text"; failed=1
fi
# Static programs depend on nothing; dynamic ones (no static C library at configure time) on what
# they load.
if readelf -d "$extracted/usr/bin/argcon" | grep -q '(NEEDED)'; then
  [ -n "$(control Depends)" ] || { echo "FAIL $deb: dynamic programs but no Depends"; failed=1; }
else
  [ -z "$(control Depends)" ] || { echo "FAIL $deb: static programs but Depends: $(control Depends)"; failed=1; }
fi
same_as "$deb" "$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | LC_ALL=C sort)" \
  "$(listed_in_deb)" || failed=1
# Owned by root, each file 0644 but the programs, each folder 0755.
modes=$(dpkg-deb -c "$package" | awk '$2 != "root/root" ||
  ($1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && !($1 == "-rwxr-xr-x" && $6 ~ /^\.\/usr\/bin\//)) { print $1, $2, $6 }')
[ -z "$modes" ] || { echo "FAIL $deb: owners or modes not as installed files have them: $modes"; failed=1; }
# gzip -n: no file name (FLG bit 3) and no time (MTIME 0) in the header; the text whole.
for compressed in usr/share/man/man1/argcon.1.gz usr/share/man/man1/argbox.1.gz usr/share/man/man1/argline.1.gz \
                  usr/share/doc/orvanel/changelog.gz; do
  header=$(od -An -tx1 -N8 "$extracted/$compressed" | tr -d ' ')
  if ! gzip -t "$extracted/$compressed" || [ "${header:0:4}" != 1f8b ] || (( 0x${header:6:2} & 8 )) ||
     [ "${header:8:8}" != 00000000 ]; then
    echo "FAIL $deb: $compressed is not compressed as gzip -n compresses (header $header)"; failed=1
  fi
done
# Each page as the build writes it from man/, with the version on its .Os line.
for page in "$source_dir"/man/*.1; do
  name=$(basename "$page")
  cmp -s <(zcat "$extracted/usr/share/man/man1/$name.gz") "$build_dir/man/$name" ||
    { echo "FAIL $deb: $name.gz is not the build's man/$name"; failed=1; }
done
[ "$(head -1 "$extracted/usr/share/doc/orvanel/copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  { echo "FAIL $deb: the copyright file is not in the machine-readable format"; failed=1; }
zcat "$extracted/usr/share/doc/orvanel/changelog.gz" | head -1 | grep -qF "orvanel ($version) " ||
  { echo "FAIL $deb: changelog.gz does not begin with version $version"; failed=1; }
runs_as_shipped "$deb" "$extracted/usr/bin"
if command -v lintian >/dev/null; then
  lint_status=0
  lint=$(lintian --fail-on error,warning "$package" 2>&1) || lint_status=$?
  lint=$(grep -v '^running with root privileges' <<<"$lint" || true)
  if [ "$lint_status" = 0 ]; then
    echo "$deb: lintian reports no error and no warning${lint:+ ($lint)}"
  else
    echo "FAIL $deb: lintian:"; echo "$lint"; failed=1
  fi
else
  echo "$deb: lintian is not installed, not linted (apt-get install -y --no-install-recommends lintian)"
fi
# Reproducible: ./release in a copy of the source in another folder, whose files have another time,
# gives the same bytes.
copy=$work_dir/second/source
mkdir -p "$copy"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard 2>/dev/null | xargs -0 cp --parents -t "$copy") ||
  (cd "$source_dir" && tar --exclude=./build --exclude=./build-bench --exclude=node_modules --exclude=.git -cf - . | tar -xf - -C "$copy")
find "$copy" -exec touch -h -d '2000-01-01 12:00:00' {} +
"$copy/release" "$work_dir/second/release" >/dev/null
for file in "$win32.zip" "$linux.tar.gz" "$deb" "orvanel-$version.tgz"; do
  if cmp "$work_dir/release/$file" "$work_dir/second/release/$file"; then
    echo "$file: ./release in another folder, of files of another time, gives the same bytes"
  else
    echo "FAIL $file: ./release in another folder gives other bytes"; failed=1
  fi
done
exit $failed
