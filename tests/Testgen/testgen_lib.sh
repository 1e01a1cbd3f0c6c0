# Helpers for the scripts that run the generator as a user does.

failures=0

# The set as the manifest beside these helpers has it, a line a file in the
# order of the tests: COUNT files, tests 0 to LAST.
SET_MANIFEST=$(dirname "${BASH_SOURCE[0]}")/testset.sha256
# The same set as Windows writes it, CR LF: the wine runs' files.
CRLF_MANIFEST=$(realpath "$(dirname "${BASH_SOURCE[0]}")/testset-crlf.sha256")
COUNT=$(wc -l <"$SET_MANIFEST")
# Wrong command lines and their usage errors, as the unit test reads them.
USAGE_ERRORS=$(dirname "${BASH_SOURCE[0]}")/usage-errors.txt
LAST=$((COUNT - 1))

# The script's arguments into the variables named before "--", each as an
# absolute path where it names something that exists; then $work, a new
# folder removed when the script ends.
script_args() {
    local names=() name
    while [ "$1" != -- ]; do names+=("$1"); shift; done
    shift
    for name in "${names[@]}"; do
        [ "$#" -gt 0 ] || { echo "missing argument: $name" >&2; exit 2; }
        if [ -e "$1" ]; then printf -v "$name" '%s' "$(realpath "$1")"; else printf -v "$name" '%s' "$1"; fi
        shift
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# LeakSanitizer cannot run under ptrace or an emulator; the rest of the
# sanitizers can.
without_leak_checks() { export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; }

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run_in, and then the CRs taken out of standard error, for a program that
# writes Windows line ends.
run_in_crlf() {
    run_in "$@"
    tr -d '\r' <"$work/stderr.txt" >"$work/stderr.lf" && mv "$work/stderr.lf" "$work/stderr.txt"
}

# Ends a test that cannot work here (a sandbox without ptrace, say), with
# the reason $1: skipped (77), or failed where QUORVANDEL_REQUIRE_TOOLS=1.
cannot_run() {
    echo "THIS TEST DID NOT RUN: $1" >&2
    [ "${QUORVANDEL_REQUIRE_TOOLS:-0}" = 1 ] && exit 1
    exit 77
}

# Runs COMMAND... in folder $1 (the generator "$gen" if no command is given),
# leaving its status in $status and its output in $work/stdout.txt and
# $work/stderr.txt.
run_in() {
    local dir=$1
    shift
    [ "$#" -gt 0 ] || set -- "$gen"
    status=0
    (cd "$dir" && "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") || status=$?
}

# The file names of tests $1 to $2, one a line, none if $2 is below $1. A
# number may have leading zeros ("08"), as in a file's name.
names() {
    local first last
    first=$(decimal "$1")
    last=$(decimal "$2")
    [ "$last" -lt "$first" ] || sed -n "$((first + 1)),$((last + 1))p" "$SET_MANIFEST" | cut -d ' ' -f 3
}

# $1 read as a decimal number, leading zeros and all.
decimal() {
    case $1 in
        -*) echo "$1" ;;
        *) echo $((10#$1)) ;;
    esac
}

# A test file's name as a regular expression: the first name of the
# manifest, its number made any number.
TEST_NAME_RE=$(names 0 0 | sed -E 's/\./\\./g; s/[0-9]+/[0-9]+/; s/^/^/; s/$/$/')

# The test files in folder $1, one a line.
test_files() { (cd "$1" && ls -A | grep -E "$TEST_NAME_RE" || true); }

# Checks that folder $1 holds the set of manifest $3 (by default $manifest)
# byte for byte; fails with message $2 if not.
check_set() { (cd "$1" && sha256sum --quiet -c "${3:-$manifest}") || fail "$2"; }

# The progress lines of tests 0 to $1.
progress() {
    for i in $(seq 0 "$1"); do echo "Generating test $i..."; done
}

# Manifest lines of tests $2 to $3 of manifest $1.
manifest_of() {
    grep -E "$(names "$2" "$3" | sed 's/\./\\./g' | paste -sd '|')" "$1"
}

# Checks what a complete run said, given its status in $status and its
# output in $work/stdout.txt and $work/stderr.txt; $1 names the case.
check_complete_status() {
    [ "$status" -eq 0 ] || fail "$1: exit $status, not 0"
    [ ! -s "$work/stdout.txt" ] || fail "$1: wrote to standard output"
    diff <(progress "$LAST"; echo "Generated all tests successfully.") "$work/stderr.txt" >/dev/null ||
        fail "$1: standard error is not the $((COUNT + 1)) expected lines: $(tail -n 2 "$work/stderr.txt" | paste -sd '|')"
}

# Checks what a complete run in folder $1 said and left, as check_complete_status.
check_complete_run() {
    check_complete_status "complete run"
    diff <(names 0 "$LAST") <(ls -A "$1") >/dev/null || fail "complete run: not exactly the $COUNT files"
}

# The cases of $USAGE_ERRORS, "ARGS<tab>MESSAGE" a line, without its comments.
usage_errors() { grep -v '^#' "$USAGE_ERRORS"; }

# Runs COMMAND... in folder $2, $1 times at once; leaves in $failed how many
# of them did not exit 0, and in $said the last line one of those wrote to
# standard error (its CRs taken out).
at_once() {
    local times=$1 at=$2 i
    local pids=()
    shift 2
    mkdir -p "$work/at-once"
    for i in $(seq 1 "$times"); do
        (cd "$at" && exec "$@" 2>"$work/at-once/$i") &
        pids+=($!)
    done
    failed=0
    said=""
    for i in $(seq 1 "$times"); do
        wait "${pids[$((i - 1))]}" && continue
        failed=$((failed + 1))
        said=$(tail -n 1 "$work/at-once/$i" | tr -d '\r')
    done
}

# Stops a run at a moment: waits until file $2 is in folder $1 (or process
# $3 has ended), then after $5 milliseconds sends signal $4 to process $3,
# or, with $6 "child", to its child (the first process of a PID namespace
# that unshare made).
stop_when_made() {
    local dir=$1 name=$2 pid=$3 sig=$4 ms=$5 target=$3
    for _ in $(seq 1 1000); do
        [ -e "$dir/$name" ] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.005
    done
    [ "${6:-}" != child ] || target=$(pgrep -P "$pid" || true)
    sleep "$(printf '0.%03d' "$ms")"
    [ -z "$target" ] || kill -s "$sig" "$target" 2>/dev/null || true
}

# Ends the script with the verdict.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1: all checks passed"
}

# Checks that every test-named file in folder $1 is empty or complete by
# manifest $2 (never partial); $3 names the case in failures.
check_no_partial() {
    local name expected actual
    for name in $(test_files "$1"); do
        [ -s "$1/$name" ] || continue
        expected=$(grep -F "  $name" "$2" | cut -d ' ' -f 1)
        actual=$(sha256sum <"$1/$name" | cut -d ' ' -f 1)
        [ "$expected" = "$actual" ] || fail "$3: $name is partial or wrong ($(wc -c <"$1/$name") bytes)"
    done
}

# Checks that every line of file $1 ends with CR LF and no CR stands elsewhere.
check_crlf() {
    local lf cr crlf
    lf=$(tr -cd '\n' <"$1" | wc -c)
    cr=$(tr -cd '\r' <"$1" | wc -c)
    crlf=$(grep -c $'\r$' "$1" || true)
    [ "$lf" -gt 0 ] && [ "$cr" -eq "$lf" ] && [ "$crlf" -eq "$lf" ] && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]
}

# Checks tests $2 to $3 in folder $1 as Windows writes them: CR LF line
# ends, the manifest's bytes once the CRs are gone, and the CR LF manifest's
# bytes as they are.
check_crlf_set() {
    local name expected actual
    for name in $(names "$2" "$3"); do
        check_crlf "$1/$name" || fail "$name: not every line ends with CR LF"
        expected=$(grep -F "  $name" "$manifest" | cut -d ' ' -f 1)
        actual=$(tr -d '\r' <"$1/$name" | sha256sum | cut -d ' ' -f 1)
        [ "$expected" = "$actual" ] || fail "$name: other numbers than on Linux"
        expected=$(grep -F "  $name" "$CRLF_MANIFEST" | cut -d ' ' -f 1)
        actual=$(sha256sum <"$1/$name" | cut -d ' ' -f 1)
        [ "$expected" = "$actual" ] || fail "$name: not the CR LF manifest's bytes"
    done
}

# Makes $work, a new folder $1-XXXXXX, for a test that runs "$wine": wine's
# prefix and its server's folder (TMPDIR) go inside it, so that nothing is
# left in /tmp or ~. On exit, stops that wine's server and removes $work.
wine_work() {
    mkdir -p "$(dirname "$1")"
    work=$(mktemp -d "$1-XXXXXX")
    mkdir "$work/tmp"
    export WINEPREFIX=$work/prefix WINEDEBUG=-all TMPDIR=$work/tmp
    wineserver=$(dirname "$wine")/wineserver
    [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
    trap '[ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
}

# The temporary files left in folder $1, space-separated.
leftovers() {
    (cd "$1" && ls -A | grep -vE "$TEST_NAME_RE" | paste -sd ' ' || true)
}

# Sets a variable for each "--NAME VALUE" pair of the arguments (NAME with
# its dashes as underscores), for the scripts that take many.
named_args() {
    while [ "$#" -gt 0 ]; do
        case $1 in --?*) ;; *) echo "not a named argument: $1" >&2; exit 2 ;; esac
        [ "$#" -ge 2 ] || { echo "no value for $1" >&2; exit 2; }
        local var=${1#--}
        printf -v "${var//-/_}" '%s' "$2"
        shift 2
    done
}

# Configures source folder $2 with preset $3 into folder $4, warnings as
# errors if $5 is ON, with CMake $1, and builds target $6 (all if none).
build_preset() {
    (cd "$2" && "$1" --preset "$3" -B "$4" -DCMAKE_COMPILE_WARNING_AS_ERROR="$5" >/dev/null)
    "$1" --build "$4" ${6:+--target "$6"} >/dev/null
}
