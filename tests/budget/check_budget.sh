#!/usr/bin/env bash
# The checks of the built win32 programs: each .exe within its size in `sizes` beside this script,
# with exactly the sections (names and access) listed in PROGRAM.sections, laid out as Windows
# requires, none writable and executable, the imports, resources and relocations read-only, and
# importing exactly the functions listed in PROGRAM.imports, so that growth, a new section or a new
# import is a deliberate change; no object that needs start-up code; ASLR (DYNAMIC_BASE with a
# relocation directory whose every entry fixes up an address in the image) and NX_COMPAT; and a
# well-formed version resource and application manifest.
# BUILD_DIR is the win32 tree that the test win32_tree builds. Skipped (77) when mingw-w64 is missing.
# Usage: check_budget.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail

source_dir=$1 build_dir=$2 version=$3
budget_dir=$(dirname "$0")
pe_tool=$source_dir/tests/pe_tool.py

for tool in i686-w64-mingw32-g++ i686-w64-mingw32-objdump i686-w64-mingw32-windres python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing; install it with: apt-get install -y --no-install-recommends g++-mingw-w64-i686-posix python3"
    exit 77
  fi
done

if [ ! -f "$build_dir/.built" ]; then
  echo "FAIL the win32 tree $build_dir is not built (its setup test, win32_tree, did not pass)"
  exit 1
fi

# One line per imported function: DLL name, then function name, sorted.
imports_of() {
  i686-w64-mingw32-objdump -p "$1" | awk '
    /^\tDLL Name: / { dll = $3; next }
    dll != "" && NF == 0 { dll = ""; next }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll, $NF }' | LC_ALL=C sort
}

failed=0
for program in argcon argbox; do
  exe=$build_dir/$program.exe
  size=$(stat -c %s "$exe")
  size_limit=$(awk -v name="$program.exe" '$1 == name { print $2 }' "$budget_dir/sizes")
  echo "$program.exe: $size bytes (at most $size_limit)"
  if [ "$size" -gt "$size_limit" ]; then
    echo "FAIL $program.exe is $size bytes, over the $size_limit-byte budget"
    failed=1
  fi
  if ! difference=$(diff <(LC_ALL=C sort "$budget_dir/$program.imports") <(imports_of "$exe")); then
    echo "FAIL $program.exe imports differ from $program.imports (< listed, > imported):"
    echo "$difference"
    failed=1
  else
    echo "$program.exe imports: $(cut -d' ' -f1 "$budget_dir/$program.imports" | sort -u | tr '\n' ' ')($(wc -l <"$budget_dir/$program.imports") functions, as listed)"
  fi

  # Each section's sizes go to standard error, straight to the log.
  if sections=$(python3 "$pe_tool" sections "$exe"); then
    if difference=$(diff "$budget_dir/$program.sections" <(echo "$sections")); then
      echo "$program.exe sections: $(tr '\n' ' ' <<<"$sections")(as listed)"
    else
      echo "FAIL $program.exe sections differ from $program.sections (< listed, > in the image):"
      echo "$difference"
      failed=1
    fi
  else
    echo "$sections"; failed=1
  fi

  headers=$(i686-w64-mingw32-objdump -p "$exe")
  for flag in DYNAMIC_BASE NX_COMPAT; do
    if ! grep -qx $'\t*'"$flag" <<<"$headers"; then echo "FAIL $program.exe lacks $flag"; failed=1; fi
  done
  if ! awk '$1 == "Entry" && $2 == 5 && $4 != "00000000" { found = 1 } END { exit !found }' <<<"$headers"; then
    echo "FAIL $program.exe has no relocation directory"; failed=1
  fi
  python3 "$pe_tool" relocations "$exe" || failed=1
  python3 "$pe_tool" resources "$exe" "$program" "$version" || failed=1
done

# Without a C runtime nothing would run a static constructor or a thread-local initialiser.
for object in $(find "$build_dir/CMakeFiles/argcon.dir" "$build_dir/CMakeFiles/argbox.dir" \
                  "$build_dir/CMakeFiles/platform_win32.dir" -name '*.obj'); do
  if i686-w64-mingw32-objdump -h "$object" | grep -qE '\.ctors|\.init_array|\.tls'; then
    echo "FAIL $object needs start-up code that no runtime runs"; failed=1
  fi
done
exit $failed
