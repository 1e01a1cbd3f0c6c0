#!/usr/bin/env bash
# Fails, one run at a time, each file-system call the generator makes on its
# test files (every open, close and rename, a spread of the writes, and the
# removals on the failure paths), with strace's syscall tampering, and checks
# what each run reports and leaves. Exits 77 (skipped) where strace cannot
# trace (a sandbox without ptrace), unless QUORVANDEL_REQUIRE_TOOLS=1 asks for
# a failure.
# Usage: run_faults.sh STRACE GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

strace=$1
gen=$(realpath "$2")
manifest=$(realpath "$3")
"$strace" -o /dev/null true 2>/dev/null || cannot_run "strace cannot trace here"
# LeakSanitizer cannot run under ptrace; the rest of the sanitizers can.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SYSCALLS=openat,close,write,rename,unlink

# Runs the generator under strace in folder $1 with the extra strace options
# that follow; leaves its status in $status.
run_traced() {
    local dir=$1
    shift
    run_in "$dir" "$strace" -qq -o /dev/null "$@" "$gen"
}

# --- one traced run: which call of each kind touches which test file ---------
mkdir "$work/trace"
(cd "$work/trace" && "$strace" -qq -o "$work/trace.txt" -e trace="$SYSCALLS" "$gen" 2>/dev/null)
# Lines "SYSCALL ORDINAL TEST": the ORDINAL-th call of SYSCALL is on test TEST's file.
awk '
    { call = $1; sub(/\(.*/, "", call); count[call]++ }
    match($0, /Quorvandel\.[0-9]+\.in/) { test = substr($0, RSTART + 11, RLENGTH - 14) }
    call == "openat" && /Quorvandel/ { split($0, r, "= "); fd[r[2] + 0] = test; print call, count[call], test; next }
    call == "rename" { print call, count[call], test; next }
    call == "write" || call == "close" {
        f = $0; sub(/^[a-z]+\(/, "", f); sub(/[,)].*/, "", f)
        if ((f + 0) in fd) { print call, count[call], fd[f + 0]; if (call == "close") delete fd[f + 0] }
    }' "$work/trace.txt" >"$work/calls.txt"
for call in openat close rename; do
    [ "$(grep -c "^$call " "$work/calls.txt")" -eq "$COUNT" ] || fail "trace: not $COUNT ${call} calls on test files"
done
# Every test file takes at least one write, the large ones many (blocks of 1 MiB).
[ "$(grep '^write ' "$work/calls.txt" | cut -d ' ' -f 3 | sort -u | wc -l)" -eq "$COUNT" ] ||
    fail "trace: not every test file is written"

# The error each kind of call is failed with, and its text.
declare -A ERRNO=([openat]=EACCES [write]=ENOSPC [close]=EIO [rename]=EXDEV)
declare -A REASON=([EACCES]="Permission denied" [ENOSPC]="No space left on device"
    [EIO]="Input/output error" [EXDEV]="Invalid cross-device link")

# Every open, close and rename, and every third write.
grep -E '^(openat|close|rename) ' "$work/calls.txt" >"$work/faults.txt"
grep '^write ' "$work/calls.txt" | awk 'NR % 3 == 1' >>"$work/faults.txt"

mkdir "$work/older"
(cd "$work/older" && "$gen" 2>/dev/null)
runs=0
while read -r call ordinal test; do
    runs=$((runs + 1))
    err=${ERRNO[$call]}
    name=$(names "$test" "$test")
    case="$call #$ordinal ($name) failing with $err"
    dir=$work/run-$runs
    # Every other run over an older complete set, which must stay as it was.
    if [ $((runs % 2)) -eq 0 ]; then cp -r "$work/older" "$dir"; else mkdir "$dir"; fi
    run_traced "$dir" -e inject="$call:error=$err:when=$ordinal"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    diff <(progress "$test"; echo "quorvandel-testgen: cannot write $name: ${REASON[$err]}") "$work/stderr.txt" >/dev/null ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    check_no_partial "$dir" "$manifest" "$case"
    [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
    if [ $((runs % 2)) -eq 0 ]; then
        [ "$(ls -A "$dir" | wc -l)" -eq "$COUNT" ] || fail "$case: files of the older set are gone"
    else
        diff <(names 0 $((10#$test - 1))) <(ls -A "$dir") >/dev/null || fail "$case: not exactly the earlier files"
    fi
    rm -rf "$dir"
done <"$work/faults.txt"

# --- a failure whose temporary file cannot be removed either -------------------
for call in write close rename; do
    read -r _ ordinal test < <(grep "^$call " "$work/calls.txt" | sed -n 5p)
    err=${ERRNO[$call]}
    name=$(names "$test" "$test")
    case="$call #$ordinal ($name) failing, unlink too"
    dir=$work/unlink-$call
    mkdir "$dir"
    run_traced "$dir" -e inject="$call:error=$err:when=$ordinal" -e inject=unlink:error=EACCES
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    tail -n 2 "$work/stderr.txt" >"$work/last.txt"
    grep -qxF "quorvandel-testgen: cannot write $name: ${REASON[$err]}" <(head -n 1 "$work/last.txt") &&
        grep -qxE "quorvandel-testgen: cannot remove ${name//./\\.}\.[0-9a-f]{16}\.tmp: Permission denied" <(tail -n 1 "$work/last.txt") ||
        fail "$case: unexpected standard error: $(paste -sd '|' "$work/last.txt")"
    grep -qxF "quorvandel-testgen: cannot remove $(leftovers "$dir"): Permission denied" "$work/last.txt" ||
        fail "$case: the line does not name the file left: $(leftovers "$dir")"
    check_no_partial "$dir" "$manifest" "$case"
done

# --- writes interrupted by a signal: each is tried again, and the set is whole ---
dir=$work/eintr
mkdir "$dir"
run_traced "$dir" -e inject=write:error=EINTR:when=2+2
[ "$status" -eq 0 ] || fail "every other write interrupted: exit $status, not 0"
(cd "$dir" && sha256sum --quiet -c "$manifest") || fail "every other write interrupted: not the set"

# --- a leftover of a killed run that cannot be removed -------------------------
dir=$work/leftover
mkdir "$dir"
echo "1 1" >"$dir/Quorvandel.07.in.0123456789abcdef.tmp"
run_traced "$dir" -e inject=unlink:error=EACCES
[ "$status" -eq 0 ] || fail "leftover: exit $status, not 0"
diff <(progress "$LAST"; echo "quorvandel-testgen: cannot remove Quorvandel.07.in.0123456789abcdef.tmp: Permission denied"
    echo "Generated all tests successfully.") "$work/stderr.txt" >/dev/null ||
    fail "leftover: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"

# --- the folder cannot be listed for leftovers: said, and the run still succeeds ---
for when in 1 2; do
    dir=$work/listing-$when
    mkdir "$dir"
    # Enough entries that the listing takes more than one call.
    [ "$when" -eq 1 ] || for i in $(seq 1 2000); do : >"$dir/some-file-with-a-long-name-$i"; done
    run_traced "$dir" -e inject=getdents64:error=EIO:when=$when
    [ "$status" -eq 0 ] || fail "listing failing at call $when: exit $status, not 0"
    diff <(progress "$LAST"; echo "quorvandel-testgen: cannot look for leftover temporary files: Input/output error"
        echo "Generated all tests successfully.") "$work/stderr.txt" >/dev/null ||
        fail "listing failing at call $when: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    (cd "$dir" && sha256sum --quiet -c "$manifest") || fail "listing failing at call $when: not the set"
done

finish "$runs single faults, the removals after them and a failed listing"
