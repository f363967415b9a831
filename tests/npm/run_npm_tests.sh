#!/usr/bin/env bash
# The npm package orvanel as its users get it: packs the package of WASM_DIR (the wasm tree that the
# test wasm_tree builds) as ./release does, packs it again from a second wasm build of a copy of the
# source in another folder, installs the first tarball into an empty folder with npm (offline: the
# package has no dependencies), then runs the package's tests with Node's own test runner on that
# installed copy. Skipped (77) when Node or npm is missing.
# Usage: run_npm_tests.sh SOURCE_DIR BUILD_DIR WASM_DIR NATIVE_ARGLINE VERSION
set -euo pipefail

source_dir=$1 build_dir=$2 wasm_dir=$3 native_argline=$4 version=$5
# Names what is missing and the one command that adds it.
skip() {
  echo "SKIPPED: $1 is missing; install it with: apt-get install -y --no-install-recommends $2"
  exit 77
}
command -v node >/dev/null || skip node nodejs
command -v npm >/dev/null || skip npm npm
if [ ! -f "$wasm_dir/.built" ]; then
  echo "FAIL the wasm tree $wasm_dir is not built (its setup test, wasm_tree, did not pass)"
  exit 1
fi

work_dir=$build_dir/npm-run
rm -rf "$work_dir" && mkdir -p "$work_dir/first" "$work_dir/install"
tarball=$("$source_dir/packaging/npm/pack" "$wasm_dir/web/npm" "$work_dir/first")

# The same package from a copy of the source in another folder, built afresh.
copy=$work_dir/second-source
mkdir -p "$copy"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard 2>/dev/null | xargs -0 cp --parents -t "$copy") ||
  (cd "$source_dir" && tar --exclude=./build --exclude=node_modules --exclude=.git -cf - . | tar -xf - -C "$copy")
cmake -S "$copy" -B "$work_dir/second-wasm" -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/wasm32.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DORVANEL_TESTS=OFF >/dev/null
cmake --build "$work_dir/second-wasm" -j"$(nproc)" >/dev/null
second_tarball=$("$copy/packaging/npm/pack" "$work_dir/second-wasm/web/npm" "$work_dir/second")

(cd "$work_dir/install" && npm install --offline --no-audit --no-fund --loglevel=error "$tarball" >/dev/null)

cd "$source_dir/tests/npm"
ORVANEL_INSTALLED=$work_dir/install ORVANEL_TARBALL=$tarball ORVANEL_SECOND_TARBALL=$second_tarball \
  ORVANEL_ARGLINE=$native_argline ORVANEL_VERSION=$version ORVANEL_SOURCE=$source_dir \
  node --test ./*.test.mjs
