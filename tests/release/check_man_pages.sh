#!/usr/bin/env bash
# The man pages lint clean with mandoc and render with man, each with its synopsis and every section
# that a reader looks for. Skipped (77) when mandoc or man is missing.
# Usage: check_man_pages.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
for tool in mandoc man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing; install it with: apt-get install -y --no-install-recommends mandoc man-db"
    exit 77
  fi
done

failed=0
# Both pages at once and by their plain names, so that each one's reference to the other is found.
if lint=$(cd "$source_dir/man" && mandoc -Tlint -W style argcon.1 argbox.1 2>&1) && [ -z "$lint" ]; then
  echo "argcon.1 and argbox.1: lint clean"
else
  echo "FAIL the man pages do not lint clean:"; echo "$lint"; failed=1
fi
for program in argcon argbox; do
  page=$source_dir/man/$program.1
  if ! text=$(MANWIDTH=80 man -l "$page" 2>&1); then
    echo "FAIL man -l $program.1 failed:"; echo "$text"; failed=1; continue
  fi
  for expected in "$program \[any text ...\]" "has no options: every word, --help included" \
                  '^EXIT STATUS$' '^ENVIRONMENT$' '^ +LC_ALL, LC_CTYPE, LANG$' '^EXAMPLES$' '^SEE ALSO$'; do
    if ! grep -qE -- "$expected" <<<"$text"; then
      echo "FAIL man -l $program.1 shows no line matching: $expected"; failed=1
    fi
  done
  echo "$program.1: renders $(wc -l <<<"$text") lines"
done
exit $failed
