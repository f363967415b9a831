#!/usr/bin/env bash
# The playground in headless Chromium: makes a Shift_JIS locale for the native side, then runs the
# browser tests on the site of WASM_DIR (the wasm tree that the test wasm_tree builds). Skipped (77)
# when Chromium, Node, the npm packages, clang, wasm-ld or the DejaVu fonts are missing.
# Usage: run_browser_tests.sh SOURCE_DIR BUILD_DIR WASM_DIR NATIVE_ARGCON NATIVE_ARGBOX EXEC_LINE NATIVE_ARGLINE
set -euo pipefail

source_dir=$1 build_dir=$2 wasm_dir=$3 native_argcon=$4 native_argbox=$5 exec_line=$6 native_argline=$7
test_dir=$source_dir/tests/browser
# Names what is missing and the one command that adds it.
skip() {
  echo "SKIPPED: $1; install with: $2"
  exit 77
}
apt_install="apt-get install -y --no-install-recommends"
for tool_and_package in "${CHROMIUM:-/usr/bin/chromium}":chromium node:nodejs clang++:clang wasm-ld:lld localedef:locales fc-list:fontconfig; do
  tool=${tool_and_package%:*}
  command -v "$tool" >/dev/null || skip "$tool is missing" "$apt_install ${tool_and_package##*:}"
done
# The page is checked against the fonts of a plain Linux desktop, DejaVu's.
fc-list -q 'DejaVu Sans Mono' || skip "the DejaVu fonts are missing" "$apt_install fonts-dejavu-core"
# ./run-tests installs the packages itself when npm is there.
if [ ! -d "$test_dir/node_modules/puppeteer-core" ]; then
  command -v npm >/dev/null || skip "npm is missing, which installs the npm packages of tests/browser" "$apt_install npm"
  skip "the npm packages of tests/browser are missing" "(cd tests/browser && PUPPETEER_SKIP_DOWNLOAD=1 npm ci)"
fi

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
  "$work_dir" "$locale_dir" "$native_argline"
