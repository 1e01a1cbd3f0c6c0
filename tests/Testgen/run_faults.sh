#!/usr/bin/env bash
# Fails, one run at a time, each file-system call the generator makes on its
# test files (every open, close, change of permissions and rename, a spread
# of the writes, the removals on the failure paths, the lock, and the checks
# of what a name leads to), with strace's syscall tampering, and checks what
# each run reports and leaves; and that two runs' temporary names differ.
# Also no null device for a closed standard descriptor, leftovers that cannot
# be examined, a temporary file removed as a leftover before its run locks
# it, a stop signal that the run must die by, and a solution that cannot be
# started. Exits
# 77 (skipped) where strace cannot trace (a sandbox without ptrace), unless
# QUORVANDEL_REQUIRE_TOOLS=1 asks for a failure.
# Usage: run_faults.sh STRACE GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args strace gen manifest -- "$@"
"$strace" -o /dev/null true 2>/dev/null || cannot_run "strace cannot trace here"
without_leak_checks

SYSCALLS=openat,close,write,fchmod,renameat,unlinkat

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
    # A change of permissions goes by the descriptor of the hold, not by the open one.
    call == "renameat" || call == "fchmod" { print call, count[call], test; next }
    call == "write" || call == "close" {
        f = $0; sub(/^[a-z]+\(/, "", f); sub(/[,)].*/, "", f)
        if ((f + 0) in fd) { print call, count[call], fd[f + 0]; if (call == "close") delete fd[f + 0] }
    }' "$work/trace.txt" >"$work/calls.txt"
for call in openat close fchmod renameat; do
    [ "$(grep -c "^$call " "$work/calls.txt")" -eq "$COUNT" ] || fail "trace: not $COUNT ${call} calls on test files"
done
# Every test file takes at least one write, the large ones many (blocks of 1 MiB).
[ "$(grep '^write ' "$work/calls.txt" | cut -d ' ' -f 3 | sort -u | wc -l)" -eq "$COUNT" ] ||
    fail "trace: not every test file is written"

# The error each kind of call is failed with, and its text.
declare -A ERRNO=([openat]=EACCES [write]=ENOSPC [close]=EIO [fchmod]=EIO [renameat]=EXDEV)
declare -A REASON=([EACCES]="Permission denied" [ENOSPC]="No space left on device"
    [EIO]="Input/output error" [EXDEV]="Invalid cross-device link")

# Every open, close, change of permissions and rename, and every third write.
grep -E '^(openat|close|fchmod|renameat) ' "$work/calls.txt" >"$work/faults.txt"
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
    older=""
    if [ $((runs % 2)) -eq 0 ]; then cp -r "$work/older" "$dir"; older=$(stat -c %i "$dir/$name"); else mkdir "$dir"; fi
    run_traced "$dir" -e inject="$call:error=$err:when=$ordinal"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    diff <(progress "$test"; echo "quorvandel-testgen: cannot write $name: ${REASON[$err]}") "$work/stderr.txt" >/dev/null ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    check_no_partial "$dir" "$manifest" "$case"
    [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
    if [ $((runs % 2)) -eq 0 ]; then
        [ "$(ls -A "$dir" | wc -l)" -eq "$COUNT" ] || fail "$case: files of the older set are gone"
        [ "$(stat -c %i "$dir/$name" 2>/dev/null)" = "$older" ] || fail "$case: the older $name was replaced"
    else
        diff <(names 0 $((10#$test - 1))) <(ls -A "$dir") >/dev/null || fail "$case: not exactly the earlier files"
    fi
    rm -rf "$dir"
done <"$work/faults.txt"

# --- a failure whose temporary file cannot be removed either, or is gone already ---
# CALL UNLINK_ERROR: the call that fails, and what the removal after it meets.
while read -r call unlink_err; do
    read -r _ ordinal test < <(grep "^$call " "$work/calls.txt" | sed -n 5p)
    err=${ERRNO[$call]}
    name=$(names "$test" "$test")
    case="$call #$ordinal ($name) failing, unlink with $unlink_err"
    dir=$work/unlink-$call-$unlink_err
    mkdir "$dir"
    run_traced "$dir" -e inject="$call:error=$err:when=$ordinal" -e inject=unlinkat:error="$unlink_err"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    check_no_partial "$dir" "$manifest" "$case"
    # A file that is gone needs no removal, and that is nothing to say.
    if [ "$unlink_err" = ENOENT ]; then
        diff <(progress "$test"; echo "quorvandel-testgen: cannot write $name: ${REASON[$err]}") "$work/stderr.txt" >/dev/null ||
            fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
        continue
    fi
    tail -n 2 "$work/stderr.txt" >"$work/last.txt"
    grep -qxF "quorvandel-testgen: cannot write $name: ${REASON[$err]}" <(head -n 1 "$work/last.txt") &&
        grep -qxE "quorvandel-testgen: cannot remove ${name//./\\.}\.[0-9a-f]{16}\.tmp: Permission denied" <(tail -n 1 "$work/last.txt") ||
        fail "$case: unexpected standard error: $(paste -sd '|' "$work/last.txt")"
    grep -qxF "quorvandel-testgen: cannot remove $(leftovers "$dir"): Permission denied" "$work/last.txt" ||
        fail "$case: the line does not name the file left: $(leftovers "$dir")"
done <<EOF
write EACCES
close EACCES
renameat EACCES
write ENOENT
EOF

# --- writes interrupted by a signal: each is tried again, and the set is whole ---
dir=$work/eintr
mkdir "$dir"
run_traced "$dir" -e inject=write:error=EINTR:when=2+2
[ "$status" -eq 0 ] || fail "every other write interrupted: exit $status, not 0"
check_set "$dir" "every other write interrupted: not the set"

# --- a leftover of a killed run that cannot be removed -------------------------
dir=$work/leftover
mkdir "$dir"
echo "1 1" >"$dir/Quorvandel.07.in.0123456789abcdef.tmp"
run_traced "$dir" -e inject=unlinkat:error=EACCES
[ "$status" -eq 0 ] || fail "leftover: exit $status, not 0"
diff <(progress "$LAST"; echo "quorvandel-testgen: cannot remove Quorvandel.07.in.0123456789abcdef.tmp: Permission denied"
    echo "Generated all tests successfully.") "$work/stderr.txt" >/dev/null ||
    fail "leftover: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"

# --- a leftover that cannot be examined: said, left, and the run still succeeds ---
# strace -P picks the open by the name as the call gives it (run from another
# folder, or strace makes the name absolute), the lock by where its descriptor leads.
LEFTOVER=Quorvandel.07.in.0123456789abcdef.tmp
mkdir "$work/elsewhere"
for call in openat flock; do
    case="leftover whose $call fails"
    dir=$work/unexamined-$call
    mkdir "$dir"
    echo "1 1" >"$dir/$LEFTOVER"
    run_in "$work/elsewhere" "$strace" -qq -o /dev/null -P "$LEFTOVER" -P "$dir/$LEFTOVER" \
        -e inject="$call:error=EIO" "$gen" -o "$dir"
    [ "$status" -eq 0 ] || fail "$case: exit $status, not 0"
    diff <(progress "$LAST"; echo "quorvandel-testgen: cannot remove $dir/$LEFTOVER: Input/output error"
        echo "Generated all tests successfully.") "$work/stderr.txt" >/dev/null ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    check_set "$dir" "$case: not the set"
    [ "$(leftovers "$dir")" = "$LEFTOVER" ] && [ "$(cat "$dir/$LEFTOVER")" = "1 1" ] ||
        fail "$case: the leftover is not left as it was: $(leftovers "$dir")"
done
[ -z "$(ls -A "$work/elsewhere")" ] || fail "leftovers in another folder: wrote into the current one"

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
    check_set "$dir" "listing failing at call $when: not the set"
done

# --- the checks of what a name leads to, failing once and for good -------------
# Lines "ORDINAL NAME": the ORDINAL-th newfstatat looks at NAME (the others at
# a descriptor). For one test: after creating its temporary file, before the
# rename, and the final check after all are written.
(cd "$work/trace" && rm -f -- * && "$strace" -qq -o "$work/stat.txt" -e trace=newfstatat "$gen" 2>/dev/null)
awk '{ n++ } match($0, /"Quorvandel\.[^"]+"/) { print n, substr($0, RSTART + 1, RLENGTH - 2) }' \
    "$work/stat.txt" >"$work/looks.txt"
CHECKED=05
name=$(names "$CHECKED" "$CHECKED")
grep -E " ${name//./\\.}(\\..*)?\$" "$work/looks.txt" >"$work/looks-of-one.txt"
[ "$(wc -l <"$work/looks-of-one.txt")" -eq 3 ] || fail "trace: not 3 looks at $name's names: $(paste -sd ' ' "$work/looks-of-one.txt")"
mkdir "$work/shared"
chmod 1777 "$work/shared"
check=0
while read -r ordinal looked; do
    check=$((check + 1))
    for how in once always; do
        when=$ordinal
        [ "$how" = once ] || when=$ordinal+
        # In a folder of this user's alone the file needs no look to be removed;
        # in a shared one, a look that keeps failing leaves it, and says so.
        for where in private shared; do
            case="look $check at $looked failing $how, $where folder"
            dir=$work/look
            [ "$where" = private ] || dir=$work/shared/look
            mkdir "$dir"
            run_traced "$dir" -e inject="newfstatat:error=EIO:when=$when"
            [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
            if [ "$check" -eq 3 ]; then
                expected="quorvandel-testgen: cannot check $name: Input/output error"
                progress_of=$LAST
            else
                expected="quorvandel-testgen: cannot write $name: Input/output error"
                progress_of=$CHECKED
            fi
            left=$(cd "$dir" && ls -A | grep -E '\.tmp$' || true)
            {
                progress "$progress_of"
                echo "$expected"
                [ -z "$left" ] || echo "quorvandel-testgen: cannot remove $left: Input/output error"
            } | diff - "$work/stderr.txt" >/dev/null ||
                fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
            [ -z "$left" ] || [ "$how$where$check" = alwaysshared1 ] || [ "$how$where$check" = alwaysshared2 ] ||
                fail "$case: left $left"
            check_no_partial "$dir" "$manifest" "$case"
            rm -rf "$dir"
        done
    done
done <"$work/looks-of-one.txt"

# --- a lock that fails for another reason than being taken ---------------------
dir=$work/lock
mkdir "$dir"
run_traced "$dir" -e inject=flock:error=EIO:when=$((10#$CHECKED + 1))
[ "$status" -eq 1 ] || fail "flock failing with EIO: exit $status, not 1"
diff <(progress "$CHECKED"; echo "quorvandel-testgen: cannot write $name: Input/output error") "$work/stderr.txt" >/dev/null ||
    fail "flock failing with EIO: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
[ -z "$(leftovers "$dir")" ] || fail "flock failing with EIO: left $(leftovers "$dir")"

# --- a temporary file removed as a leftover before its lock: another name ------
# Run A stopped just after making its first temporary file, before locking
# it; run B, in the same folder, runs whole and removes that file, which no
# run holds. A must then make another instead of writing into the removed one.
read -r _ ordinal _ < <(grep '^openat ' "$work/calls.txt" | head -n 1)
dir=$work/gap
mkdir "$dir"
(cd "$dir" && exec "$strace" -qq -o "$work/gap.txt" -e trace=openat -e inject="openat:signal=SIGSTOP:when=$ordinal" \
    "$gen" >"$work/a.out" 2>"$work/a.err") &
tracer=$!
for _ in $(seq 1 6000); do
    grep -q 'stopped by SIGSTOP' "$work/gap.txt" 2>/dev/null || ! kill -0 "$tracer" 2>/dev/null && break
    sleep 0.01
done
temp=$(cd "$dir" && ls -A | grep -E '\.tmp$' || true)
grep -q 'stopped by SIGSTOP' "$work/gap.txt" 2>/dev/null && [ -n "$temp" ] ||
    fail "run A did not stop with a temporary file made: ${temp:-none}"
run_in "$dir"
check_complete_status "run B beside a stopped run"
[ -z "$temp" ] || [ ! -e "$dir/$temp" ] || fail "run B left run A's temporary file $temp"
tracee=$(pgrep -P "$tracer" || true)
[ -z "$tracee" ] || kill -CONT "$tracee"
status=0
wait "$tracer" || status=$?
mv "$work/a.out" "$work/stdout.txt"
mv "$work/a.err" "$work/stderr.txt"
check_complete_status "run A, its temporary file removed before its lock"
check_set "$dir" "run A, its temporary file removed before its lock: not the set"
diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "runs A and B: not exactly the $COUNT files: $(leftovers "$dir")"

# --- two runs never make the same temporary names --------------------------------
for run in 1 2; do
    dir=$work/names-$run
    mkdir "$dir"
    (cd "$dir" && "$strace" -qq -o "$work/names-$run.txt" -e trace=openat "$gen" 2>/dev/null)
done
first_temp() { grep -oE 'Quorvandel\.00\.in\.[0-9a-f]{16}\.tmp' "$1" | head -n 1; }
[ -n "$(first_temp "$work/names-1.txt")" ] && [ "$(first_temp "$work/names-1.txt")" != "$(first_temp "$work/names-2.txt")" ] ||
    fail "two runs made their first temporary file under one name: $(first_temp "$work/names-1.txt")"

# --- no null device for a closed standard descriptor: nothing done at all -----
# but the reason, said where standard error is open.
for fd in 0 1 2; do
    case="descriptor $fd closed, /dev/null not to be opened"
    dir=$work/no-null-$fd
    mkdir "$dir"
    run_in "$dir" sh -c "exec \"\$@\" $fd>&-" sh "$strace" -qq -o /dev/null -P /dev/null -e inject=openat:error=EACCES "$gen"
    said=""
    [ "$fd" -eq 2 ] || said="quorvandel-testgen: cannot open /dev/null for a closed standard descriptor: Permission denied"
    [ "$status" -eq 2 ] && [ ! -s "$work/stdout.txt" ] && [ "$(cat "$work/stderr.txt")" = "$said" ] ||
        fail "$case: exit $status, $(cat "$work/stdout.txt" "$work/stderr.txt" | head -c 200)"
    [ -z "$(ls -A "$dir")" ] || fail "$case: wrote $(ls -A "$dir" | head -3 | paste -sd ' ')"
done
# With all three open the run has no need of it, and names it nowhere (the
# calls by descriptor are left out: the input may be /dev/null itself).
dir=$work/null-unneeded
mkdir "$dir"
run_in "$dir" "$strace" -qq -o "$work/null.txt" -P /dev/null -e trace=%file -e inject=openat:error=EACCES "$gen"
check_complete_status "all descriptors open, /dev/null not to be opened"
check_set "$dir" "all descriptors open, /dev/null not to be opened: not the set"
[ ! -s "$work/null.txt" ] || fail "all descriptors open: touched /dev/null: $(head -n 1 "$work/null.txt")"

# --- the look before a rename failing as if the name were gone -----------------
# The run cannot tell that the name leads to its file, so it gives the test
# up as replaced; the temporary file it leaves, if any, is named.
read -r ordinal _ < <(sed -n 2p "$work/looks-of-one.txt")
name=$(names "$CHECKED" "$CHECKED")
for where in private shared; do
    case="the look before $name's rename failing with ENOENT, $where folder"
    dir=$work/look-gone
    [ "$where" = private ] || dir=$work/shared/look-gone
    mkdir "$dir"
    run_traced "$dir" -e inject="newfstatat:error=ENOENT:when=$ordinal"
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    left=$(cd "$dir" && ls -A | grep -E '\.tmp$' || true)
    said=$(tail -n +$((10#$CHECKED + 3)) "$work/stderr.txt")
    diff <(progress "$CHECKED"; echo "quorvandel-testgen: $name was replaced by another program during the run") \
        <(head -n $((10#$CHECKED + 2)) "$work/stderr.txt") >/dev/null ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    if [ -z "$left" ]; then
        [ -z "$said" ] || fail "$case: more said: $said"
    else
        [[ $said == "quorvandel-testgen: cannot remove $left: "?* && $said != *$'\n'* ]] ||
            fail "$case: $left left, said: ${said:-nothing}"
    fi
    check_no_partial "$dir" "$manifest" "$case"
    rm -rf "$dir"
done

# --- a stop signal: the run dies by it, as its parent sees ---------------------
# A shell shows death by SIGTERM and an exit with status 143 alike; a
# parent's wait tells them apart, and strace dies as its tracee did.
read -r _ ordinal test < <(grep '^write ' "$work/calls.txt" | sed -n 5p)
case="SIGTERM at write #$ordinal ($(names "$test" "$test"))"
dir=$work/stopped
mkdir "$dir"
run_in "$dir" perl -e 'system @ARGV; print(($? & 127) ? "killed by signal " . ($? & 127) : "exit " . ($? >> 8), "\n")' \
    "$strace" -qq -o /dev/null -e inject=write:signal=SIGTERM:when="$ordinal" "$gen"
[ "$(cat "$work/stdout.txt")" = "killed by signal 15" ] || fail "$case: $(cat "$work/stdout.txt"), not killed by signal 15"
check_no_partial "$dir" "$manifest" "$case"
[ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"

# --- a solution that cannot be started: said, the answers before it stand --------
# Four at once; the third start fails: tests 0 and 1 are answered, none after.
dir=$work/no-fork
mkdir "$dir"
run_in "$dir" "$strace" -f -qq -o /dev/null -e trace=clone,clone3,fork,vfork \
    -e inject=clone,clone3,fork,vfork:error=EAGAIN:when=3 "$gen" -q --solution='cat >/dev/null; echo 1' --jobs=4
[ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: cannot run the solution on test 2: Resource temporarily unavailable" ] ||
    fail "a solution that cannot be started: exit $status, $(tail -n 1 "$work/stderr.txt")"
[ "$(cd "$dir" && ls | grep '\.ans$' | paste -sd ' ')" = "$(names 0 1 | sed 's/\.in$/.ans/' | paste -sd ' ')" ] ||
    fail "a solution that cannot be started: answers $(cd "$dir" && ls | grep '\.ans$' | paste -sd ' ')"
[ -z "$(find "$dir" -name '*.tmp')" ] || fail "a solution that cannot be started: left $(find "$dir" -name '*.tmp' | head -3)"

finish "$runs single faults, the removals after them, a failed listing, failed looks and lock, two runs' names, no null device, leftovers not examined, a removal before the lock, a solution not started"
