#!/usr/bin/env bash
# The native programs as the ELF headers show them: position independent (type DYN), full RELRO
# (GNU_RELRO and BIND_NOW), a stack that is not executable (GNU_STACK RW); linked statically, they load
# no shared library (no INTERP, no NEEDED). Where no static C library linked at configure time the
# programs are dynamic: the test is then skipped (77) after the other checks.
# Usage: check_hardening.sh STATIC(ON|OFF) PROGRAM...
set -euo pipefail

linked_statically=$1
shift
if ! command -v readelf >/dev/null; then
  echo "SKIPPED: readelf is missing; install it with: apt-get install -y --no-install-recommends binutils"
  exit 77
fi

failed=0
fail() { echo "FAIL $program: $*"; failed=1 program_failed=1; }
for program in "$@"; do
  program_failed=0
  header=$(readelf -hW "$program") segments=$(readelf -lW "$program") dynamic=$(readelf -dW "$program")
  grep -qE '^ +Type: +DYN ' <<<"$header" || fail "not position independent: $(grep -E '^ +Type:' <<<"$header")"
  grep -qE '^ +GNU_RELRO ' <<<"$segments" || fail "no GNU_RELRO segment"
  grep -qE '\((FLAGS)\) +.*\bBIND_NOW\b|\((FLAGS_1)\) +Flags:.*\bNOW\b' <<<"$dynamic" || fail "no BIND_NOW"
  stack=$(grep -E '^ +GNU_STACK ' <<<"$segments" | awk '{print $7}')
  [ "$stack" = RW ] || fail "GNU_STACK is ${stack:-missing}, not RW"
  if [ "$linked_statically" = ON ]; then
    ! grep -qE '^ +INTERP ' <<<"$segments" || fail "has an INTERP segment: $(grep -A1 -E '^ +INTERP ' <<<"$segments" | tail -1)"
    ! grep -q '(NEEDED)' <<<"$dynamic" || fail "loads shared libraries: $(grep '(NEEDED)' <<<"$dynamic" | awk '{print $5}' | tr '\n' ' ')"
  fi
  [ "$program_failed" = 1 ] || echo "$(basename "$program"): DYN, GNU_RELRO, BIND_NOW, GNU_STACK RW$([ "$linked_statically" = ON ] && echo ', no INTERP, no NEEDED')"
done
if [ "$failed" = 0 ] && [ "$linked_statically" != ON ]; then
  echo "SKIPPED: no static C library linked at configure time, so the programs load the shared one;" \
    "install it with: apt-get install -y --no-install-recommends libc6-dev, then configure a fresh build tree"
  exit 77
fi
exit $failed
