#!/usr/bin/env bash
# Configures and builds one cross-compiled tree of the source for the tests that share it (a ctest
# fixture: the win32 tree for the budgets and the Wine tests, the wasm tree for the browser tests),
# so that each test run builds each tree once, with warnings as errors when WERROR is ON, as in the tree
# that runs the tests. Skipped (77), with INSTALL_HINT, when a TOOL is missing.
# Usage: build_tree.sh SOURCE_DIR TREE_DIR TOOLCHAIN_FILE WERROR INSTALL_HINT TOOL...
set -euo pipefail

source_dir=$1 tree_dir=$2 toolchain=$3 werror=$4 install_hint=$5
shift 5
for tool in "$@"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing; install it with: $install_hint"
    exit 77
  fi
done

# A tree left from a skipped or failed run must not stand in for this one.
rm -f "$tree_dir/.built"
echo "== building $tree_dir"
cmake -S "$source_dir" -B "$tree_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DORVANEL_WERROR="$werror" >"$tree_dir.configure.log" || { cat "$tree_dir.configure.log"; exit 1; }
cmake --build "$tree_dir" -j"$(nproc)"
touch "$tree_dir/.built"
