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
programs=(argcon argbox argline)
# All pages at once and by their plain names, so that each one's references to the others are found.
if lint=$(cd "$source_dir/man" && mandoc -Tlint -W style "${programs[@]/%/.1}" 2>&1) && [ -z "$lint" ]; then
  echo "${programs[*]/%/.1}: lint clean"
else
  echo "FAIL the man pages do not lint clean:"; echo "$lint"; failed=1
fi
for program in "${programs[@]}"; do
  page=$source_dir/man/$program.1
  if ! text=$(MANWIDTH=80 man -l "$page" 2>&1); then
    echo "FAIL man -l $program.1 failed:"; echo "$text"; failed=1; continue
  fi
  # The two programs take no options; argline has commands and options.
  if [ "$program" = argline ]; then
    synopsis=('argline quote \[--rules console \| dialog\]' '^   Options$')
  else
    synopsis=("$program \\[any text ...\\]" "has no options: every word, --help included")
  fi
  for expected in "${synopsis[@]}" \
                  '^EXIT STATUS$' '^ENVIRONMENT$' '^ +LC_ALL, LC_CTYPE, LANG$' '^EXAMPLES$' '^SEE ALSO$'; do
    if ! grep -qE -- "$expected" <<<"$text"; then
      echo "FAIL man -l $program.1 shows no line matching: $expected"; failed=1
    fi
  done
  echo "$program.1: renders $(wc -l <<<"$text") lines"
done

# The EXIT STATUS list as man and mandoc lay it out: each row's text, wrapped lines included, starts
# in the column of the first row's text.
aligned() {
  python3 -c '
import re, sys
lines = sys.stdin.read().expandtabs().splitlines()
start = lines.index("EXIT STATUS") + 1
rows = []
for line in lines[start:]:
    if re.match(r"\S", line):
        break
    if line.strip():
        rows.append(line)
column = re.match(r" +\S+(, \S+)? +", rows[0]).end()
wrong = [row for row in rows if re.match(r" +", row).end() > 5 and re.match(r" +", row).end() != column]
print("\n".join(wrong))
sys.exit(1 if wrong or len(rows) < 2 else 0)'
}
for program in "${programs[@]}"; do
  for renderer in "man -l" "mandoc -Tutf8"; do
    if ! wrong=$(MANWIDTH=80 $renderer "$source_dir/man/$program.1" 2>/dev/null | col -bx | aligned); then
      echo "FAIL $renderer $program.1: EXIT STATUS rows out of line:"; echo "$wrong"; failed=1
    fi
  done
done
[ "$failed" = 1 ] || echo "${programs[*]/%/.1}: EXIT STATUS aligned under man and mandoc"
exit $failed
