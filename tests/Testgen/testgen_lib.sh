# Helpers for the scripts that run the generator as a user does.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The file names of tests $1 to $2, one a line.
names() {
    for i in $(seq "$1" "$2"); do printf 'Quorvandel.%02d.in\n' "$i"; done
}

# The progress lines of tests 0 to $1.
progress() {
    for i in $(seq 0 "$1"); do echo "Generating test $i..."; done
}

# Manifest lines of tests $2 to $3 of manifest $1.
manifest_of() {
    grep -E "$(names "$2" "$3" | sed 's/\./\\./g' | paste -sd '|')" "$1"
}

# Checks what a complete run in folder $1 left, given its status in $status
# and its output in $work/stdout.txt and $work/stderr.txt.
check_complete_run() {
    [ "$status" -eq 0 ] || fail "complete run exited $status"
    [ ! -s "$work/stdout.txt" ] || fail "complete run wrote to standard output"
    diff <(progress 20; echo "Generated all tests successfully.") "$work/stderr.txt" >/dev/null ||
        fail "complete run: standard error is not the 22 expected lines"
    diff <(names 0 20) <(ls -A "$1") >/dev/null || fail "complete run: not exactly the 21 files"
}

# Ends the script with the verdict.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}
