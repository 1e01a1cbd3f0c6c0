#!/usr/bin/env bash
# Fails, one run at a time, each file-system call the generator makes on its
# test files (every open, close, change of permissions and rename, a spread
# of the writes, the removals on the failure paths, the lock, and the checks
# of what a name leads to), with strace's syscall tampering, and checks what
# each run reports and leaves: on one thread each call in turn, on threads a
# spread of them, where the lowest test that fails must leave the run as one
# thread leaves it. That two runs' temporary names differ. Also no null
# device for a closed standard descriptor, leftovers that cannot be
# examined, a temporary file removed as a leftover before its run locks it,
# a stop signal that the run must die by, on one thread and while threads
# write, threads that cannot be started, and a solution that cannot be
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
# Where a run is made on threads: the default, or two where one processor is all it may use.
THREADED=()
[ "$(nproc)" -ge 2 ] || THREADED=(--jobs=2)

# Runs the generator under strace in folder $1 with the strace options that
# follow, up to "--", and the generator's arguments after it; leaves its
# status in $status.
run_traced() {
    local dir=$1 options=()
    shift
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
    [ "$#" -eq 0 ] || shift
    run_in "$dir" "$strace" -qq -o /dev/null "${options[@]}" "$gen" "$@"
}

# Traces a whole run with the generator's arguments $3... in a new folder
# $1, into file $1.txt, and writes to file $2 lines "SYSCALL ORDINAL TEST":
# the ORDINAL-th call of SYSCALL on the main thread is on the temporary file
# of test TEST (of the looks, those at its name). strace counts each
# thread's calls apart, and so does its injection.
trace_calls() {
    local dir=$1 out=$2
    shift 2
    mkdir "$dir"
    (cd "$dir" && "$strace" -f -y -qq -o "$dir.txt" -e trace="$SYSCALLS,flock,newfstatat" "$gen" "$@" 2>/dev/null)
    awk '
        NR == 1 { main = $1 }
        # A call that another thread cuts in two is counted where it begins.
        $1 != main || $2 !~ /^[a-z0-9_]+\(/ { next }
        { call = $2; sub(/\(.*/, "", call); count[call]++ }
        call == "newfstatat" && !/^[0-9]+ +newfstatat\([0-9]+<[^>]*>, "[^"]/ { next }
        match($0, /Quorvandel\.[0-9]+\.in\.[0-9a-f]+\.tmp/) {
            test = substr($0, RSTART + 11); sub(/\..*/, "", test); print call, count[call], test
        }' "$dir.txt" >"$out"
    for call in openat close fchmod renameat flock; do
        [ "$(grep -c "^$call " "$out")" -eq "$COUNT" ] || fail "trace ${*:-of the default}: not $COUNT ${call} calls on test files"
    done
    # Every test file takes at least one write, the large ones many.
    [ "$(grep -oE 'write\([0-9]+<[^>]*Quorvandel\.[0-9]+\.in\.' "$dir.txt" | grep -oE 'Quorvandel\.[0-9]+' | sort -u | wc -l)" -eq "$COUNT" ] ||
        fail "trace ${*:-of the default}: not every test file is written"
}

# --- traced runs: which call of each kind touches which test file -------------
trace_calls "$work/trace" "$work/calls.txt" --jobs=1
trace_calls "$work/trace-threads" "$work/calls-threads.txt" "${THREADED[@]}"

# The error each kind of call is failed with, and its text.
declare -A ERRNO=([openat]=EACCES [write]=ENOSPC [close]=EIO [fchmod]=EIO [renameat]=EXDEV [flock]=EIO [newfstatat]=EIO)
declare -A REASON=([EACCES]="Permission denied" [ENOSPC]="No space left on device"
    [EIO]="Input/output error" [EXDEV]="Invalid cross-device link")

mkdir "$work/older"
(cd "$work/older" && "$gen" 2>/dev/null)

# Makes folder $1 for a faulted run: every other run ($runs) over a copy of
# the older set, its "NAME INODE" lines in $work/inodes.txt (empty otherwise).
fault_folder() {
    if [ $((runs % 2)) -eq 0 ]; then
        cp -r "$work/older" "$1"
        (cd "$1" && stat -c '%n %i' $(names 0 "$LAST")) >"$work/inodes.txt"
    else
        mkdir "$1"
        : >"$work/inodes.txt"
    fi
}

# Checks a run in folder $1 whose lowest failing test is $2, by a call that
# met error text $3: it says and leaves what one thread does, whatever the
# threads. Over an older set, the tests below are renamed over it, the
# others are left as they were. $4 names the case.
check_failed_at() {
    local dir=$1 test=$((10#$2)) reason=$3 case=$4 name below
    name=$(names "$test" "$test")
    [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
    diff <(progress "$test"; echo "quorvandel-testgen: cannot write $name: $reason") "$work/stderr.txt" >/dev/null ||
        fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    check_no_partial "$dir" "$manifest" "$case"
    [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
    for below in $(names 0 $((test - 1))); do
        [ -s "$dir/$below" ] || fail "$case: $below is empty"
    done
    if [ -s "$work/inodes.txt" ]; then
        [ "$(ls -A "$dir" | wc -l)" -eq "$COUNT" ] || fail "$case: files of the older set are gone"
        diff <(tail -n +$((test + 1)) "$work/inodes.txt") <(cd "$dir" && stat -c '%n %i' $(names "$test" "$LAST")) >/dev/null ||
            fail "$case: older files from $name on were replaced"
        [ "$test" -eq 0 ] || [ -z "$(comm -12 <(head -n "$test" "$work/inodes.txt" | sort) <(cd "$dir" && stat -c '%n %i' $(names 0 $((test - 1))) | sort))" ] ||
            fail "$case: older files below $name were not replaced"
    else
        diff <(names 0 $((test - 1))) <(ls -A "$dir") >/dev/null || fail "$case: not exactly the earlier files"
    fi
}

# --- on one thread: every open, close, change of permissions and rename, and every third write ---
grep -E '^(openat|close|fchmod|renameat) ' "$work/calls.txt" >"$work/faults.txt"
grep '^write ' "$work/calls.txt" | awk 'NR % 3 == 1' >>"$work/faults.txt"
runs=0
while read -r call ordinal test; do
    runs=$((runs + 1))
    err=${ERRNO[$call]}
    case="$call #$ordinal ($(names "$test" "$test")) failing with $err"
    dir=$work/run-$runs
    fault_folder "$dir"
    run_traced "$dir" -e trace="$call" -e inject="$call:error=$err:when=$ordinal" -- --jobs=1
    check_failed_at "$dir" "$test" "${REASON[$err]}" "$case"
    rm -rf "$dir"
done <"$work/faults.txt"

# --- on threads: the same faults, a spread of them ---------------------------------
# Of the calls the main thread alone makes, those on the first, second,
# middle and last test file it meets; which test then fails first is the
# threads' to decide, and the run says it.
for call in openat close fchmod renameat flock newfstatat; do
    grep "^$call " "$work/calls-threads.txt" |
        awk '{ c[NR] = $1 " " $2 } END { print c[1]; print c[2]; print c[int((NR + 1) / 2)]; print c[NR] }' | uniq
done >"$work/faults-threads.txt"
# Writes are counted on each thread: the main thread's first into a test
# file is the first test's (after a progress line, and whatever a
# sanitizer's runtime writes first), and from past its last (a failed run
# says no more than a whole one), the Nth of every thread that makes that
# many, up to the writes of the largest test, which a thread begins with.
main_writes=$(awk 'NR == 1 { main = $1 } $1 == main && $2 ~ /^write\(/' "$work/trace-threads.txt" | wc -l)
main_test_write=$(awk 'NR == 1 { main = $1 } $1 == main && $2 ~ /^write\(/ { n++ }
    $1 == main && /^[0-9]+ +write\([0-9]+<[^>]*Quorvandel\.[0-9]+\.in\./ { print n; exit }' "$work/trace-threads.txt")
[ -n "$main_test_write" ] || fail "trace: the main thread writes no test file"
most_writes=$(grep -oE 'write\([0-9]+<[^>]*Quorvandel\.[0-9]+\.in\.' "$work/trace-threads.txt" | grep -oE 'Quorvandel\.[0-9]+' | sort | uniq -c | sort -rn | awk 'NR == 1 { print $1 }')
[ "$main_writes" -lt "$most_writes" ] || fail "trace: the largest test takes $most_writes writes, the main thread $main_writes"
first_write=$((main_writes + 1))
printf 'write %s\n' "${main_test_write:-2}" "$first_write" $(((first_write + most_writes) / 2)) "$most_writes" >>"$work/faults-threads.txt"
failed_tests=" "
while read -r call ordinal; do
    runs=$((runs + 1))
    err=${ERRNO[$call]}
    case="threads: $call #$ordinal of each thread failing with $err"
    dir=$work/run-$runs
    fault_folder "$dir"
    run_traced "$dir" -f -e trace="$call" -e inject="$call:error=$err:when=$ordinal" -- "${THREADED[@]}"
    said=$(grep -m 1 '^quorvandel-testgen: cannot write ' "$work/stderr.txt" || true)
    name=${said#quorvandel-testgen: cannot write }
    test=$(names 0 "$LAST" | grep -nxF -- "${name%%: *}" | cut -d : -f 1 || true)
    if [ -z "$test" ]; then
        fail "$case: exit $status, said no test failed: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
    else
        check_failed_at "$dir" $((test - 1)) "${REASON[$err]}" "$case (test $((test - 1)) failed)"
        failed_tests+="$((test - 1)) "
    fi
    rm -rf "$dir"
done <"$work/faults-threads.txt"
[[ $failed_tests == *" 0 "* && $failed_tests == *" $LAST "* ]] ||
    fail "threads: the faults never failed the first or the last test, only:$failed_tests"
echo "threads: the tests that failed first:$failed_tests"
faulted=$runs

# --- a failure whose temporary file cannot be removed either, or is gone already ---
# CALL UNLINK_ERROR: the call that fails, and what the removal after it meets.
while read -r call unlink_err; do
    read -r _ ordinal test < <(grep "^$call " "$work/calls.txt" | sed -n 5p)
    err=${ERRNO[$call]}
    name=$(names "$test" "$test")
    case="$call #$ordinal ($name) failing, unlink with $unlink_err"
    dir=$work/unlink-$call-$unlink_err
    mkdir "$dir"
    run_traced "$dir" -e inject="$call:error=$err:when=$ordinal" -e inject=unlinkat:error="$unlink_err" -- --jobs=1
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
# On one thread, and every other write of each thread.
for threads in one many; do
    case="every other write interrupted, $threads thread(s)"
    dir=$work/eintr-$threads
    mkdir "$dir"
    if [ "$threads" = one ]; then
        run_traced "$dir" -e inject=write:error=EINTR:when=2+2 -- --jobs=1
    else
        run_traced "$dir" -f -e inject=write:error=EINTR:when=2+2 -- "${THREADED[@]}"
    fi
    [ "$status" -eq 0 ] || fail "$case: exit $status, not 0"
    check_set "$dir" "$case: not the set"
done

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
(cd "$work/trace" && rm -f -- * && "$strace" -qq -o "$work/stat.txt" -e trace=newfstatat "$gen" --jobs=1 2>/dev/null)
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
            run_traced "$dir" -e inject="newfstatat:error=EIO:when=$when" -- --jobs=1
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
run_traced "$dir" -e inject=flock:error=EIO:when=$((10#$CHECKED + 1)) -- --jobs=1
[ "$status" -eq 1 ] || fail "flock failing with EIO: exit $status, not 1"
diff <(progress "$CHECKED"; echo "quorvandel-testgen: cannot write $name: Input/output error") "$work/stderr.txt" >/dev/null ||
    fail "flock failing with EIO: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
[ -z "$(leftovers "$dir")" ] || fail "flock failing with EIO: left $(leftovers "$dir")"

# --- a temporary file removed as a leftover before its lock: another name ------
# Run A stopped just after making its first temporary file, before locking
# it; run B, in the same folder, runs whole and removes that file, which no
# run holds. A must then make another instead of writing into the removed one.
read -r _ ordinal _ < <(grep '^openat ' "$work/calls-threads.txt" | head -n 1)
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
    run_traced "$dir" -e inject="newfstatat:error=ENOENT:when=$ordinal" -- --jobs=1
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
    "$strace" -qq -o /dev/null -e inject=write:signal=SIGTERM:when="$ordinal" "$gen" --jobs=1
[ "$(cat "$work/stdout.txt")" = "killed by signal 15" ] || fail "$case: $(cat "$work/stdout.txt"), not killed by signal 15"
check_no_partial "$dir" "$manifest" "$case"
[ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"

# --- stop signals while threads write: whole tests alone are left ---------------
# Every thread stops the run (SIGSTOP) at its Nth write, N past the main
# thread's last, so that the first stop falls inside a test a thread is
# writing; the stop signal is then sent to the run, which takes it on its
# main thread. The later stops, as other threads come to their Nth write,
# are let go on until the run has died.
stopped=0
for sig in INT TERM HUP INT TERM HUP; do
    runs=$((runs + 1))
    ordinal=$((first_write + RANDOM % (most_writes - first_write + 1)))
    case="SIG$sig at write #$ordinal of each thread"
    dir=$work/run-$runs
    fault_folder "$dir"
    : >"$work/held.txt"
    (cd "$dir" && exec perl -e 'system @ARGV; print(($? & 127) ? "killed by signal " . ($? & 127) : "exit " . ($? >> 8), "\n")' \
        "$strace" -f -qq -o "$work/held.txt" -e trace=write -e inject=write:signal=SIGSTOP:when="$ordinal" \
        env --default-signal=INT "$gen" "${THREADED[@]}" >"$work/stdout.txt" 2>/dev/null) &
    parent=$!
    stops=0
    sent=0
    while kill -0 "$parent" 2>/dev/null; do
        now=$(grep -c 'stopped by SIGSTOP' "$work/held.txt" || true)
        tracer=$(pgrep -P "$parent" || true)
        tracee=""
        [ -z "$tracer" ] || tracee=$(pgrep -P "$tracer" || true)
        if [ "$now" -gt "$stops" ] && [ -n "$tracee" ]; then
            stops=$now
            [ "$sent" -eq 1 ] || kill -s "$sig" "$tracee"
            sent=1
            kill -CONT "$tracee"
        fi
        sleep 0.01
    done
    wait "$parent" || true
    [ "$sent" -eq 1 ] || fail "$case: the run was not stopped"
    [ "$(cat "$work/stdout.txt")" = "killed by signal $(kill -l "$sig")" ] ||
        fail "$case: $(cat "$work/stdout.txt"), not killed by signal $(kill -l "$sig")"
    check_no_partial "$dir" "$manifest" "$case"
    [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
    [ ! -s "$work/inodes.txt" ] || [ "$(ls -A "$dir" | wc -l)" -eq "$COUNT" ] || fail "$case: files of the older set are gone"
    stopped=$((stopped + 1))
    rm -rf "$dir"
done

# --- a stop signal aimed at a thread alone, as it writes: passed on, and taken ---
ordinal=$((first_write + RANDOM % (most_writes - first_write + 1)))
case="SIGTERM sent to each thread alone at its write #$ordinal"
dir=$work/aimed
mkdir "$dir"
run_in "$dir" perl -e 'system @ARGV; print(($? & 127) ? "killed by signal " . ($? & 127) : "exit " . ($? >> 8), "\n")' \
    "$strace" -f -qq -o /dev/null -e trace=write -e inject=write:signal=SIGTERM:when="$ordinal" "$gen" "${THREADED[@]}"
[ "$(cat "$work/stdout.txt")" = "killed by signal 15" ] || fail "$case: $(cat "$work/stdout.txt"), not killed by signal 15"
check_no_partial "$dir" "$manifest" "$case"
[ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"

# --- threads that cannot be started: fewer, or none, and the same run ------------
# The call that starts a thread, as a traced run makes it.
(cd "$work/trace" && rm -f -- * && "$strace" -f -qq -o "$work/starts.txt" -e trace=clone,clone3 "$gen" "${THREADED[@]}" 2>/dev/null)
thread_start=$(awk '/CLONE_THREAD/ { sub(/\(.*/, "", $2); print $2; exit }' "$work/starts.txt")
[ -n "$thread_start" ] || fail "trace: no thread started"
# The first start failing leaves none; the second, one.
for when in 1 2; do
    [ -n "$thread_start" ] || break
    case="thread start #$when ($thread_start) failing"
    dir=$work/no-thread-$when
    mkdir "$dir"
    run_in "$dir" "$strace" -f -qq -o "$work/no-thread.txt" -e trace="$thread_start" \
        -e inject="$thread_start:error=EAGAIN:when=$when" "$gen" "${THREADED[@]}"
    [ "$(grep -c INJECTED "$work/no-thread.txt")" -eq 1 ] || fail "$case: not one start failed: $(paste -sd '|' "$work/no-thread.txt")"
    check_complete_status "$case"
    check_set "$dir" "$case: not the set"
    diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "$case: not exactly the $COUNT files"
done

# --- a solution that cannot be started: said, the answers before it stand --------
# Four at once; the third start fails: tests 0 and 1 are answered, none after.
# The threads that write the tests start before any solution, maybe by the
# same call: the solutions' third start is found in a traced run.
solution=(-q --solution='cat >/dev/null; echo 1' --jobs=4)
(cd "$work/trace" && rm -f -- * && "$strace" -f -qq -o "$work/starts.txt" -e trace=clone,clone3,fork,vfork "$gen" "${solution[@]}")
# "CALL ORDINAL": the main thread's third start of a process is its ORDINAL-th CALL.
read -r call ordinal < <(awk 'NR == 1 { main = $1 }
    $1 == main && $2 ~ /^(clone3?|v?fork)\(/ {
        call = $2; sub(/\(.*/, "", call); count[call]++
        if (!/CLONE_THREAD/ && ++processes == 3) { print call, count[call]; exit }
    }' "$work/starts.txt") || fail "trace: fewer than three solutions started"
dir=$work/no-fork
mkdir "$dir"
run_traced "$dir" -f -e trace="$call" -e inject="$call:error=EAGAIN:when=$ordinal" -- "${solution[@]}"
[ "$status" -eq 1 ] && [ "$(tail -n 1 "$work/stderr.txt")" = "quorvandel-testgen: cannot run the solution on test 2: Resource temporarily unavailable" ] ||
    fail "a solution that cannot be started: exit $status, $(tail -n 1 "$work/stderr.txt")"
[ "$(cd "$dir" && ls | grep '\.ans$' | paste -sd ' ')" = "$(names 0 1 | sed 's/\.in$/.ans/' | paste -sd ' ')" ] ||
    fail "a solution that cannot be started: answers $(cd "$dir" && ls | grep '\.ans$' | paste -sd ' ')"
[ -z "$(find "$dir" -name '*.tmp')" ] || fail "a solution that cannot be started: left $(find "$dir" -name '*.tmp' | head -3)"

finish "$faulted single faults on one thread and on threads, $stopped runs stopped while threads write, threads not started, the removals after them, a failed listing, failed looks and lock, two runs' names, no null device, leftovers not examined, a removal before the lock, a solution not started"
