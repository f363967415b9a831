#!/usr/bin/env bash
# The playground in headless Chromium: builds the wasm tree, makes a Shift_JIS locale for the native
# side, then runs the browser tests. Skipped (77) when Chromium, Node, the npm packages, clang or
# wasm-ld are missing.
# Usage: run_browser_tests.sh SOURCE_DIR BUILD_DIR NATIVE_ARGCON NATIVE_ARGBOX EXEC_LINE
set -euo pipefail

source_dir=$1 build_dir=$2 native_argcon=$3 native_argbox=$4 exec_line=$5
test_dir=$source_dir/tests/browser
skip() {
  echo "SKIPPED: $1; install with: apt-get install -y --no-install-recommends chromium nodejs clang lld locales &&" \
    "(cd tests/browser && PUPPETEER_SKIP_DOWNLOAD=1 npm ci)"
  exit 77
}
for tool in "${CHROMIUM:-/usr/bin/chromium}" node clang++ wasm-ld localedef; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -d "$test_dir/node_modules/puppeteer-core" ] || skip "the npm packages of tests/browser are missing"

wasm_dir=$build_dir/wasm
echo "== building the wasm tree in $wasm_dir"
cmake -S "$source_dir" -B "$wasm_dir" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/wasm32.cmake" >"$build_dir/wasm-configure.log"
cmake --build "$wasm_dir" -j8

# The native programs take their code page from the locale: a Shift_JIS one gives 932. localedef
# warns that Shift_JIS is not ASCII-compatible (its 0x5C and 0x7E), and says so in its status.
locale_dir=$build_dir/browser-locales
if [ ! -d "$locale_dir/ja_JP.SJIS" ]; then
  mkdir -p "$locale_dir"
  localedef --no-warnings=ascii -f SHIFT_JIS -i ja_JP "$locale_dir/ja_JP.SJIS" || [ -d "$locale_dir/ja_JP.SJIS" ]
fi

work_dir=$build_dir/browser-run
rm -rf "$work_dir" && mkdir -p "$work_dir"
cd "$test_dir"
node browser_test.mjs "$wasm_dir/web" "$native_argcon" "$native_argbox" "$exec_line" \
  "$work_dir" "$locale_dir"
