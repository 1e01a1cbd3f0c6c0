#!/usr/bin/env bash
# Stops real runs at moments spread over a whole run, by SIGINT, SIGTERM and
# SIGKILL, half of them over an older complete set; then a run under a file
# size limit, a run whose standard error is closed early, and two runs at
# once in one folder. Checks that no test-named file is ever left partial.
# Usage: run_interrupted.sh GENERATOR MANIFEST
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

gen=$(realpath "$1")
manifest=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/older"
start=$(date +%s%N)
run_in "$work/older"
duration=$((($(date +%s%N) - start) / 1000))  # microseconds
check_complete_run "$work/older"

# --- 30 runs stopped by a signal -----------------------------------------------
RUNS=30
signals=(INT TERM KILL)
declare -A STATUS=([INT]=130 [TERM]=143 [KILL]=137)
interrupted=0
for i in $(seq 1 "$RUNS"); do
    sig=${signals[$((i % 3))]}
    delay=$((duration * i / (RUNS + 1)))
    dir=$work/stop-$i
    over=""
    if [ $((i % 2)) -eq 0 ]; then cp -r "$work/older" "$dir"; over=" over an older set"; else mkdir "$dir"; fi
    case="SIG$sig after $((delay / 1000)) ms$over"
    # Background jobs of a shell without job control start with SIGINT ignored.
    (cd "$dir" && exec env --default-signal=INT "$gen" 2>/dev/null) &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -s "$sig" "$pid" 2>/dev/null || true
    status=0
    { wait "$pid"; } 2>/dev/null || status=$?
    if [ "$status" -eq 0 ]; then
        # Finished before the signal came: then it must be complete.
        (cd "$dir" && sha256sum --quiet -c "$manifest") || fail "$case: finished, but not complete"
        continue
    fi
    interrupted=$((interrupted + 1))
    [ "$status" -eq "${STATUS[$sig]}" ] || fail "$case: exit $status, not ${STATUS[$sig]}"
    check_no_partial "$dir" "$manifest" "$case"
    if [ -n "$over" ]; then
        [ "$(ls -A "$dir" | grep -cE '^Quorvandel\.[0-9]+\.in$')" -eq "$COUNT" ] || fail "$case: files of the older set are gone"
    fi
    if [ "$sig" != KILL ]; then
        [ -z "$(leftovers "$dir")" ] || fail "$case: left $(leftovers "$dir")"
    else
        # A leftover may stay; the next complete run clears it.
        run_in "$dir"
        check_complete_run "$dir"
        (cd "$dir" && sha256sum --quiet -c "$manifest") || fail "$case: the run after it is not complete"
    fi
    rm -rf "$dir"
done
[ "$interrupted" -ge $((RUNS / 2)) ] || fail "only $interrupted of $RUNS runs were stopped before they finished"

# --- a file-size limit -----------------------------------------------------------
LIMIT_KIB=2000
big=$(cd "$work/older" && for f in $(names 0 "$LAST"); do
    [ "$(wc -c <"$f")" -gt $((LIMIT_KIB * 1024)) ] && { echo "$f"; break; }
done)
test_num=$((10#$(echo "$big" | cut -d . -f 2)))
mkdir "$work/limit"
status=0
(cd "$work/limit" && ulimit -f "$LIMIT_KIB" && "$gen" >"$work/stdout.txt" 2>"$work/stderr.txt") || status=$?
[ "$status" -eq 1 ] || fail "file-size limit: exit $status, not 1"
diff <(progress "$test_num"; echo "quorvandel-testgen: cannot write $big: File too large") "$work/stderr.txt" >/dev/null ||
    fail "file-size limit: unexpected standard error: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
diff <(names 0 $((test_num - 1))) <(ls -A "$work/limit") >/dev/null ||
    fail "file-size limit: not exactly the files before $big: $(ls -A "$work/limit" | paste -sd ' ')"
check_no_partial "$work/limit" "$manifest" "file-size limit"

# --- standard error closed early (SIGPIPE) -----------------------------------------
mkdir "$work/pipe"
set +o pipefail
(cd "$work/pipe" && "$gen" 2>&1 | head -n 2 >"$work/head.txt"; echo "${PIPESTATUS[0]}" >"$work/pipe.status")
set -o pipefail
[ "$(cat "$work/pipe.status")" -eq 141 ] || fail "closed standard error: exit $(cat "$work/pipe.status"), not 141"
[ "$(cat "$work/head.txt")" = "$(progress 1)" ] || fail "closed standard error: other lines than the first two"
check_no_partial "$work/pipe" "$manifest" "closed standard error"
[ -z "$(leftovers "$work/pipe")" ] || fail "closed standard error: left $(leftovers "$work/pipe")"

# --- two runs at once in one folder ------------------------------------------------
mkdir "$work/twice"
(cd "$work/twice" && "$gen" 2>/dev/null) &
first=$!
status=0
(cd "$work/twice" && "$gen" 2>/dev/null) || status=$?
first_status=0
wait "$first" || first_status=$?
[ "$status" -eq 0 ] && [ "$first_status" -eq 0 ] || fail "two runs at once: exits $first_status and $status"
diff <(names 0 "$LAST") <(ls -A "$work/twice") >/dev/null || fail "two runs at once: not exactly the $COUNT files"
(cd "$work/twice" && sha256sum --quiet -c "$manifest") || fail "two runs at once: files are not complete"

finish "$interrupted of $RUNS runs stopped by a signal, a file-size limit, a closed pipe and two runs at once"
