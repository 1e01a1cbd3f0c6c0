#!/usr/bin/env bash
# Stops real runs by SIGINT, SIGTERM, SIGKILL, SIGPIPE and SIGHUP at moments seen from
# outside (the moment a test's temporary file is made, or its file appears
# under its name), for every test, on threads and on one, half of them over
# an older complete set; then runs under file size limits, a run whose
# standard error is closed, and two and sixteen runs at once in one folder.
# Checks that no test-named file is ever left partial, and that a stopped
# run leaves nothing behind.
# Usage: run_interrupted.sh GENERATOR MANIFEST RACER
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args gen manifest racer -- "$@"

mkdir "$work/older"
run_in "$work/older"
check_complete_run "$work/older"

# --- runs stopped by a signal, at each test ------------------------------------------
signals=(INT TERM KILL PIPE HUP)
declare -A STATUS=([INT]=130 [TERM]=143 [KILL]=137 [PIPE]=141 [HUP]=129)
runs=0
interrupted=0
for test in $(seq 0 "$LAST"); do
    for moment in made named; do
      # The default's threads, and one thread.
      for jobs in "" --jobs=1; do
        runs=$((runs + 1))
        sig=${signals[$((runs % ${#signals[@]}))]}
        name=$(names "$test" "$test")
        # The temporary file, or the test's file under its name.
        prefix=$name.
        [ "$moment" = made ] || prefix=$name
        dir=$work/stop-$runs
        over=""
        if [ $((runs % 2)) -eq 0 ]; then cp -r "$work/older" "$dir"; over=" over an older set"; else mkdir "$dir"; fi
        case="SIG$sig when $name is $moment$over${jobs:+, $jobs}"
        status=0
        # Over an older set, the file under its name is there from the start: it is
        # renamed over, which is what shows.
        (cd "$dir" && exec "$racer" stop . "$prefix" "$(kill -l "$sig")" "$gen" $jobs 2>/dev/null) || status=$?
        if [ "$status" -eq 0 ]; then
            # The signal is sent at the moment seen, but a loaded machine may run
            # the rest of the set before it lands: then the set must be whole.
            check_set "$dir" "$case: finished, but not complete"
            continue
        fi
        interrupted=$((interrupted + 1))
        [ "$status" -eq "${STATUS[$sig]}" ] || fail "$case: exit $status, not ${STATUS[$sig]}"
        check_no_partial "$dir" "$manifest" "$case"
        if [ -n "$over" ]; then
            [ "$(test_files "$dir" | wc -l)" -eq "$COUNT" ] || fail "$case: files of the older set are gone"
        fi
        if [ "$sig" != KILL ]; then
            [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
        else
            # A leftover may stay; the next complete run clears it.
            run_in "$dir"
            check_complete_run "$dir"
            check_set "$dir" "$case: the run after it is not complete"
        fi
        rm -rf "$dir"
      done
    done
done

# --- a stop signal ignored from the start (nohup) stays ignored ---------------------
mkdir "$work/nohup"
status=0
(cd "$work/nohup" && trap '' HUP && exec "$racer" stop . "$(names 5 5)" "$(kill -l HUP)" "$gen" 2>/dev/null) || status=$?
[ "$status" -eq 0 ] || fail "SIGHUP ignored from the start: exit $status, not 0"
check_set "$work/nohup" "SIGHUP ignored from the start: files are not complete"

# --- file-size limits ---------------------------------------------------------
# The first test past the limit fails, on threads too, where every test
# past it does: one limit that the middle of the set passes, and one that
# the largest test alone does.
largest=$(cd "$work/older" && stat -c %s $(names 0 "$LAST") | sort -n | tail -n 1)
for limit_kib in 2000 $(((largest - 1) / 1024)); do
    big=$(cd "$work/older" && for f in $(names 0 "$LAST"); do
        [ "$(wc -c <"$f")" -gt $((limit_kib * 1024)) ] && { echo "$f"; break; }
    done)
    test_num=$((10#$(echo "$big" | cut -d . -f 2)))
    for jobs in "" --jobs=1; do
        case="file-size limit of $limit_kib KiB${jobs:+, $jobs}"
        dir=$work/limit
        mkdir "$dir"
        status=0
        (cd "$dir" && ulimit -f "$limit_kib" && "$gen" $jobs >"$work/stdout.txt" 2>"$work/stderr.txt") || status=$?
        [ "$status" -eq 1 ] || fail "$case: exit $status, not 1"
        diff <(progress "$test_num"; echo "quorvandel-testgen: cannot write $big: File too large") "$work/stderr.txt" >/dev/null ||
            fail "$case: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
        diff <(names 0 $((test_num - 1))) <(ls -A "$dir") >/dev/null ||
            fail "$case: not exactly the files before $big: $(ls -A "$dir" | paste -sd ' ')"
        check_no_partial "$dir" "$manifest" "$case"
        rm -rf "$dir"
    done
done

# --- standard error closed (SIGPIPE) ------------------------------------------------
# A pipe whose reader is gone before the run starts: the first progress line
# meets SIGPIPE, whatever the scheduling.
mkdir "$work/pipe"
status=0
(cd "$work/pipe" && exec perl -e 'pipe(my $r, my $w) or die; close($r); open(STDERR, ">&", $w) or die; exec @ARGV' "$gen") ||
    status=$?
[ "$status" -eq 141 ] || fail "closed standard error: exit $status, not 141"
[ -z "$(ls -A "$work/pipe")" ] || fail "closed standard error: left $(ls -A "$work/pipe")"

# --- two runs at once in one folder, from it and from another with -o ------------
for from_elsewhere in 0 1; do
    dir=$work/twice-$from_elsewhere
    mkdir "$dir"
    at=$dir
    run=("$gen")
    [ "$from_elsewhere" -eq 0 ] || { at=$work; run=("$gen" -o "$dir"); }
    case="two runs at once$([ "$from_elsewhere" -eq 0 ] || echo " with -o from another folder")"
    (cd "$at" && "${run[@]}" 2>/dev/null) &
    first=$!
    status=0
    (cd "$at" && "${run[@]}" 2>/dev/null) || status=$?
    first_status=0
    wait "$first" || first_status=$?
    [ "$status" -eq 0 ] && [ "$first_status" -eq 0 ] || fail "$case: exits $first_status and $status"
    diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "$case: not exactly the $COUNT files"
    check_set "$dir" "$case: files are not complete"
done

# --- sixteen runs at once in one folder, round after round ------------------------
# All succeed: they write the same bytes, so each may take another's file for its own.
AT_ONCE=16
ROUNDS=6
for round in $(seq 1 "$ROUNDS"); do
    dir=$work/at-once-$round
    mkdir "$dir"
    case="$AT_ONCE runs at once, round $round"
    at_once "$AT_ONCE" "$work" "$gen" -q -o "$dir"
    [ "$failed" -eq 0 ] || fail "$case: $failed of $AT_ONCE failed: $said"
    diff <(names 0 "$LAST") <(ls -A "$dir") >/dev/null || fail "$case: not exactly the $COUNT files: $(leftovers "$dir")"
    check_set "$dir" "$case: files are not complete"
    rm -rf "$dir"
done

# Most moments leave the run whole tests to go, far more than the signal takes.
[ "$interrupted" -ge $((runs / 2)) ] || fail "only $interrupted of $runs runs were stopped before they finished"

finish "$interrupted of $runs runs stopped by a signal at seen moments, an ignored SIGHUP, file-size limits, a closed pipe and two runs at once"
