#!/usr/bin/env bash
# Runs the generator as a user does, in empty folders, and checks what it leaves.
# Usage: run_testgen.sh GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args gen manifest -- "$@"

# --- a complete run --------------------------------------------------------
mkdir "$work/full"
run_in "$work/full"
check_complete_run "$work/full"
check_set "$work/full" "files differ from the manifest"

# --- a folder where test 3 goes ----------------------------------------------
mkdir -p "$work/folder/Quorvandel.03.in"
run_in "$work/folder"
[ "$status" -eq 1 ] || fail "folder: exit $status, not 1"
diff <(progress 3; echo "quorvandel-testgen: cannot write Quorvandel.03.in: Is a directory") "$work/stderr.txt" >/dev/null ||
    fail "folder: unexpected standard error: $(tail -n 2 "$work/stderr.txt")"
[ -d "$work/folder/Quorvandel.03.in" ] || fail "folder: the folder was removed"
diff <(names 0 3) <(ls -A "$work/folder") >/dev/null ||
    fail "folder: not exactly files 00 to 02 and the folder: $(ls -A "$work/folder" | paste -sd ' ')"
(cd "$work/folder" && manifest_of "$manifest" 0 2 | sha256sum --quiet -c -) ||
    fail "folder: earlier files are not complete"

# --- each processor level the code has, and a misspelt one, writes the set --
for isa in portable avx2 avx512 AVX512; do
    mkdir "$work/isa-$isa" "$work/isa-$isa-crlf"
    run_in "$work/isa-$isa" env QUORVANDEL_ISA=$isa "$gen"
    [ "$status" -eq 0 ] || fail "QUORVANDEL_ISA=$isa: exit $status"
    (cd "$work/isa-$isa" && sha256sum --quiet -c "$manifest") || fail "QUORVANDEL_ISA=$isa: files differ from the manifest"
    run_in "$work/isa-$isa-crlf" env QUORVANDEL_ISA=$isa "$gen" --line-ends=crlf
    check_crlf_set "$work/isa-$isa-crlf" 0 "$LAST"
    for set in "$work/isa-$isa" "$work/isa-$isa-crlf"; do
        run_in "$work" env QUORVANDEL_ISA=$isa "$gen" --verify "$set"
        [ "$status" -eq 0 ] || fail "QUORVANDEL_ISA=$isa: --verify $set: exit $status: $(cat "$work/stdout.txt")"
    done
    rm -rf "$work/isa-$isa" "$work/isa-$isa-crlf"
done

finish "complete run, folder in the way, and each processor level"
