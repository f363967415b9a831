#!/usr/bin/env bash
# The C++ package as its users get it: `cmake --install` of BUILD_DIR into a fresh prefix, then the
# example of docs/library.md (its main.cpp and CMakeLists.txt, taken from the document as written)
# configured with find_package against that prefix, built by g++ and by clang++ and run, its output
# compared with argline's for the same arguments; the same main.cpp built with pkg-config; the
# installed header alone compiled warning-free under -Wall -Wextra -Wpedantic by both compilers, as
# C++17 and C++20, with no include folder but the prefix's; find_package of another major version
# refused; and no link-time optimisation object in the archive.
# Without clang++ its builds are left out and the test is skipped (77) once the rest has passed.
# Usage: run_consumer_tests.sh SOURCE_DIR BUILD_DIR WORK_DIR ARGLINE
set -euo pipefail

source_dir=$1 build_dir=$2 work_dir=$3 argline=$4
rm -rf "$work_dir" && mkdir -p "$work_dir/example"
prefix=$work_dir/prefix
failed=0 skipped=
fail() { echo "FAIL $*"; failed=1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

# The fenced blocks of docs/library.md whose first line names the file: "// main.cpp", "# CMakeLists.txt".
python3 - "$source_dir/docs/library.md" "$work_dir/example" <<'EOF'
import pathlib, re, sys
text = pathlib.Path(sys.argv[1]).read_text()
wanted = {'// main.cpp': 'main.cpp', '# CMakeLists.txt': 'CMakeLists.txt'}
for block in re.findall(r'^```[a-z]*\n(.*?)^```$', text, flags=re.S | re.M):
    first = block.split('\n', 1)[0]
    if first in wanted:
        pathlib.Path(sys.argv[2], wanted.pop(first)).write_text(block)
if wanted:
    sys.exit('docs/library.md has no block for ' + ', '.join(wanted.values()))
EOF

compilers=(g++)
if command -v clang++ >/dev/null; then
  compilers+=(clang++)
else
  skipped="clang++ is missing; install it with: apt-get install -y --no-install-recommends clang"
fi

# What the example prints for its arguments, from argline: the quoted line, then one row per byte of
# it, as the example writes them.
expected_output() {
  local line
  line=$("$argline" quote --program 'C:\Tools\tool.exe' -- "$@")
  printf '%s\n' "$line"
  "$argline" explain --json --rules console --code-page 1252 -- "$line" | python3 -c '
import json, sys
for byte in json.load(sys.stdin)["console"]["bytes"]:
    print("%2d %-7s %-18s %s" % (byte["element"], "copied" if byte["copied"] else "", byte["role"], byte["sentence"]))'
}
argument_lists=("a b|x\"y" "C:\\my dir\\||\\\\\"" "tab	here|\"\"|-x=1")
# Runs the example program at $1 on each list and compares with argline: checks_example WHAT PROGRAM
checks_example() {
  local list arguments
  for list in "${argument_lists[@]}"; do
    IFS='|' read -r -a arguments <<<"$list"
    if ! diff <(expected_output "${arguments[@]}") <("$2" "${arguments[@]}") >"$work_dir/difference"; then
      fail "$1: the output for ($list) differs from argline's (< argline, > the example):"; cat "$work_dir/difference"
    fi
  done
  echo "$1: the same output as argline for ${#argument_lists[@]} lists of arguments"
}

for compiler in "${compilers[@]}"; do
  tree=$work_dir/build-$compiler
  if cmake -S "$work_dir/example" -B "$tree" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_STANDARD=17 \
       -DCMAKE_PREFIX_PATH="$prefix" >"$work_dir/configure-$compiler.log" 2>&1 &&
     cmake --build "$tree" >"$work_dir/build-$compiler.log" 2>&1; then
    checks_example "the example built by $compiler with find_package" "$tree/launcher"
  else
    fail "the example does not configure or build with $compiler:"; cat "$work_dir/configure-$compiler.log" "$work_dir/build-$compiler.log"
  fi

  # The header alone, with the prefix's include folder only.
  for standard in 17 20; do
    if ! echo '#include <orvanel/rules.h>' | "$compiler" -std=c++$standard -Wall -Wextra -Wpedantic -Werror \
         -fsyntax-only -I "$prefix/include" -x c++ - 2>"$work_dir/header.log"; then
      fail "<orvanel/rules.h> is not warning-free for $compiler -std=c++$standard:"; cat "$work_dir/header.log"
    fi
  done
  echo "<orvanel/rules.h> compiles warning-free with $compiler as C++17 and C++20"
done

# pkg-config.
if PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --exists orvanel; then
  # shellcheck disable=SC2046
  g++ -std=c++17 -Wall -Wextra -Wpedantic -Werror "$work_dir/example/main.cpp" \
    $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs orvanel) -o "$work_dir/launcher-pkg-config"
  checks_example "the example built by g++ with pkg-config" "$work_dir/launcher-pkg-config"
  version=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion orvanel)
  [ "$version" = "$(sed -n 's/^project(orvanel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")" ] ||
    fail "orvanel.pc says version $version"
else
  fail "pkg-config finds no orvanel.pc in $prefix/lib/pkgconfig"
fi

# Another major version, or a later minor one, is refused.
for wanted in 2 1.3; do
  mkdir -p "$work_dir/version-$wanted"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(v LANGUAGES CXX)\nfind_package(orvanel %s REQUIRED)\n' "$wanted" \
    >"$work_dir/version-$wanted/CMakeLists.txt"
  if cmake -S "$work_dir/version-$wanted" -B "$work_dir/version-$wanted/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
    fail "find_package(orvanel $wanted REQUIRED) accepts the installed package"
  fi
done
echo "find_package refuses versions 2 and 1.3 of the installed package"

# Plain machine code: no section of a link-time optimisation object.
if readelf -S -W "$prefix/lib/liborvanel-rules.a" | grep -qE '\.gnu\.lto_|\.llvm\.lto|\.llvmbc'; then
  fail "liborvanel-rules.a holds link-time optimisation objects"
else
  echo "liborvanel-rules.a holds no link-time optimisation object"
fi

if [ "$failed" = 0 ] && [ -n "$skipped" ]; then
  echo "SKIPPED: $skipped"
  exit 77
fi
exit $failed
