#!/usr/bin/env bash
# packaging/reproducible-archive gives the same bytes for the same files: two copies of a folder, made
# in other orders, at other times, with other modes (of the same kind) and in folders of other depths,
# pack to identical zips and identical tar.gz files, whose entries check_archive.py finds in place and
# whose files unpack as they were. It refuses what it cannot pack alike: a symbolic link, no
# SOURCE_DATE_EPOCH, another kind of archive.
# Usage: check_reproducible_archive.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$1 work_dir=$2
pack=$source_dir/packaging/reproducible-archive
rm -rf "$work_dir" && mkdir -p "$work_dir"
export SOURCE_DATE_EPOCH=1700000000

# The same folder twice: "b" and "b.txt" sort one way as names and another as paths.
first=$work_dir/one/orvanel-x second="$work_dir/two/a much/deeper folder/orvanel-x"
mkdir -p "$first/bin" "$first/b" "$first/empty" "$first/b/c"
printf 'program\n' >"$first/bin/tool" && chmod 0755 "$first/bin/tool"
printf 'text\n' >"$first/b.txt" && printf 'inner\n' >"$first/b/c/d.md" && printf 'é\n' >"$first/Z-upper"
touch -d '2001-02-03 04:05:06' "$first"/bin/tool "$first"/b.txt "$first"/b/c/d.md "$first"/Z-upper
mkdir -p "$second"
(umask 077 && cd "$second" && mkdir c-empty && mkdir empty b b/c bin && rmdir c-empty &&
  printf 'é\n' >Z-upper && printf 'inner\n' >b/c/d.md && printf 'text\n' >b.txt &&
  printf 'program\n' >bin/tool && chmod 0700 bin/tool)

failed=0
for kind in zip tar.gz; do
  "$pack" "$first" "$work_dir/first.$kind"
  "$pack" "$second" "$work_dir/second.$kind"
  if cmp "$work_dir/first.$kind" "$work_dir/second.$kind"; then
    echo "$kind: the same bytes from both copies"
  else
    echo "FAIL $kind: the copies pack to other bytes"; failed=1
  fi
  python3 "$source_dir/tests/release/check_archive.py" "$work_dir/first.$kind" "$SOURCE_DATE_EPOCH" || failed=1
  mkdir -p "$work_dir/unpacked-$kind"
  python3 -c 'import shutil, sys; shutil.unpack_archive(sys.argv[1], sys.argv[2])' \
    "$work_dir/first.$kind" "$work_dir/unpacked-$kind"
  if diff -r "$first" "$work_dir/unpacked-$kind/orvanel-x"; then
    echo "$kind: unpacks to the files it was made of"
  else
    echo "FAIL $kind: unpacks to other files"; failed=1
  fi
done

# Refused: refuses WHAT COMMAND...
refuses() {
  local what=$1
  shift
  if "$@" >"$work_dir/refusal" 2>&1; then
    echo "FAIL $what was packed"; failed=1
  else
    echo "refused, $what: $(cat "$work_dir/refusal")"
  fi
}
ln -s b.txt "$first/link"
refuses "a symbolic link" "$pack" "$first" "$work_dir/link.tar.gz"
rm "$first/link"
refuses "no SOURCE_DATE_EPOCH" env -u SOURCE_DATE_EPOCH "$pack" "$first" "$work_dir/untimed.zip"
refuses "a .tar.xz" "$pack" "$first" "$work_dir/other.tar.xz"
exit $failed
