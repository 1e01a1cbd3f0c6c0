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

finish "complete run and folder in the way"
