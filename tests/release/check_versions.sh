#!/usr/bin/env bash
# Every version a user is shown is VERSION, the one of project() in CMakeLists.txt: the newest dated
# entry of CHANGELOG.md (only "Unreleased" may stand above it) and so the first entry of the .deb's
# changelog, the footer of every man page as the build writes it, the npm package's package.json, and
# every release name in README.md and docs/ (orvanel-X.Y.Z..., orvanel_X.Y.Z..., Orvanel X.Y.Z). The
# version resources of the win32 programs are checked in the built files by the budget test; the
# archive and package names come from VERSION itself.
# Usage: check_versions.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail

source_dir=$1 build_dir=$2 version=$3
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The CHANGELOG's version headings, in order: "## [Unreleased]" or "## [X.Y.Z] - YYYY-MM-DD".
headings=$(grep -E '^## ' "$source_dir/CHANGELOG.md" || true)
newest=$(grep -vxF '## [Unreleased]' <<<"$headings" | head -1)
if [[ "$newest" =~ ^'## ['([^]]+)'] - '[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && [ "${BASH_REMATCH[1]}" = "$version" ]; then
  echo "CHANGELOG.md: the newest entry is $version, dated"
else
  fail "CHANGELOG.md: the newest entry below Unreleased is '$newest', not '## [$version] - YYYY-MM-DD'"
fi
if ! debian=$(python3 "$source_dir/packaging/deb/changelog.py" "$source_dir/CHANGELOG.md" "$version" "O <o@invalid>" 2>&1); then
  fail "the .deb's changelog cannot be made: $debian"
elif [ "$(sed -n 2p <<<"$debian")" != "orvanel ($version) unstable; urgency=medium" ]; then
  fail "the .deb's changelog begins with '$(sed -n 2p <<<"$debian")', not with version $version"
else
  echo "the .deb's changelog begins with $version"
fi

pages=0
for source in "$source_dir"/man/*.1; do
  name=$(basename "$source") pages=$((pages + 1))
  page=$build_dir/man/$name
  if [ ! -f "$page" ]; then
    fail "the build wrote no man/$name"
  elif ! grep -qxF ".Os Orvanel $version" "$page"; then
    fail "man/$name as built says '$(grep -m1 -E '^\.(Os|TH)' "$page")', not '.Os Orvanel $version'"
  fi
done
[ "$pages" -gt 0 ] || fail "no man page in $source_dir/man"
[ "$failed" = 1 ] || echo "$pages man pages: Orvanel $version"

# The npm package's own version.
package_version=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["version"])' "$source_dir/npm/package.json")
if [ "$package_version" = "$version" ]; then
  echo "npm/package.json: version $version"
else
  fail "npm/package.json says version $package_version, not $version"
fi

# A release name with another version, in the documents a user reads.
documents=("$source_dir/README.md")
[ -d "$source_dir/docs" ] && documents+=("$source_dir"/docs/*.md)
others=$(grep -noE '[Oo]rvanel[-_ ][0-9]+\.[0-9]+\.[0-9]+' "${documents[@]}" |
  grep -vE "[-_ ]${version//./\\.}\$" || true)
if [ -n "$others" ]; then
  fail "release names with a version other than $version:"; echo "${others//$source_dir\//}"
else
  echo "README.md and docs/: every release name says $version"
fi
exit $failed
