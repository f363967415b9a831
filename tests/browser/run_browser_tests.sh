#!/usr/bin/env bash
# The playground in headless Chromium: makes a Shift_JIS locale for the native side, then runs the
# browser tests on the site of WASM_DIR (the wasm tree that the test wasm_tree builds). Skipped (77)
# when Chromium, Node, the npm packages, clang or wasm-ld are missing.
# Usage: run_browser_tests.sh SOURCE_DIR BUILD_DIR WASM_DIR NATIVE_ARGCON NATIVE_ARGBOX EXEC_LINE
set -euo pipefail

source_dir=$1 build_dir=$2 wasm_dir=$3 native_argcon=$4 native_argbox=$5 exec_line=$6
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

if [ ! -f "$wasm_dir/.built" ]; then
  echo "FAIL the wasm tree $wasm_dir is not built (its setup test, wasm_tree, did not pass)"
  exit 1
fi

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
