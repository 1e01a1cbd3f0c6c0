#!/usr/bin/env bash
# The SHA-256 kernel for the x86 SHA extensions, run for real on a processor
# that QEMU emulates with them, whatever processor is under it: the unit
# tests of SHA-256 on both paths, none skipped, and --list, whose hashes go
# through the kernel there, giving the manifest's. Exits 77 (skipped) where
# the emulator has no SHA extensions (QEMU 7.2 has not; 10.0 has), unless
# QUORVANDEL_REQUIRE_TOOLS=1 asks for a failure.
# Usage: run_emulated_sha.sh QEMU_X86_64 UNIT_TESTS GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args qemu unit gen manifest -- "$@"
without_leak_checks

status=0
"$qemu" -cpu max "$unit" --gtest_filter='Sha256.*' >"$work/unit.txt" 2>&1 || status=$?
if [ "$status" -eq 0 ] && grep -q 'SKIPPED' "$work/unit.txt"; then
    cannot_run "$("$qemu" --version | head -n 1) emulates no SHA extensions"
fi
[ "$status" -eq 0 ] && grep -q '^\[  PASSED  \]' "$work/unit.txt" || {
    cat "$work/unit.txt" >&2
    fail "the SHA-256 unit tests under $qemu: exit $status"
}

status=0
"$qemu" -cpu max "$gen" --list >"$work/list.tsv" 2>"$work/stderr.txt" || status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/stderr.txt" ] || fail "--list under $qemu: exit $status"
diff <(tail -n +2 "$work/list.tsv" | awk -F '\t' '{print $8 "  " $2}') "$manifest" >/dev/null ||
    fail "--list under $qemu: not the manifest"

finish "the SHA extensions' kernel under $("$qemu" --version | head -n 1)"
