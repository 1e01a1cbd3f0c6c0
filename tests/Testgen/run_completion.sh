#!/usr/bin/env bash
# The bash completion as a user meets it: loaded with bash-completion and
# asked, as bash asks it at a Tab, for each case of a table.
# Usage: run_completion.sh BASH_COMPLETION COMPLETION_FILE
set -euo pipefail
. "$(dirname "$0")/testgen_lib.sh"

script_args bash_completion completion -- "$@"
mkdir -p "$work/here/sub"
: >"$work/here/t.in"

# The completions, sorted, one a line, for the words of a command line:
# $1 the line as typed up to the cursor, the rest its words as bash splits
# them (COMP_WORDBREAKS makes '=' a word of its own), the last the one
# being completed.
completions() {
    (cd "$work/here" && bash --norc --noprofile -c '
        . "$1" && . "$2" || exit 1
        COMP_LINE=$3
        COMP_POINT=${#COMP_LINE}
        shift 3
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _quorvandel_testgen quorvandel-testgen "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$bash_completion" "$completion" "$@")
}

# row EXPECTED LINE WORD...: EXPECTED, space-separated, for the line.
row() {
    local expected=$1
    shift
    local got
    got=$(completions "$@" | paste -sd ' ') || { fail "'$1': the completion did not load"; return; }
    [ "$got" = "$expected" ] || fail "'$1': '$got', not '$expected'"
}

p=quorvandel-testgen
row "--line-ends= --list" "$p --li" $p --li
row "crlf lf" "$p --line-ends=" $p --line-ends = ""
row "crlf lf" "$p --line-ends " $p --line-ends ""
row "crlf" "$p --lin=c" $p --lin = c
row "--help" "$p --he" $p --he
row "--validate --verify --version" "$p --v" $p --v
row "--help --line-ends= --list --output= --quiet --test --validate --verify --version -h -o -q" "$p -" $p -
row "$(seq 0 "$LAST" | sort | paste -sd ' ')" "$p --test " $p --test ""
row "$(seq 0 "$LAST" | grep '^1' | sort | paste -sd ' ')" "$p --test 1" $p --test 1
row "sub" "$p -o " $p -o ""
row "sub" "$p --output=" $p --output = ""
row "sub" "$p --verify " $p --verify ""
row "sub" "$p -q --verify=" $p -q --verify = ""
row "sub" "$p --verify -q " $p --verify -q ""
row "sub t.in" "$p --validate " $p --validate ""
row "sub t.in" "$p --vali -q " $p --vali -q ""
row "" "$p --help " $p --help ""

finish "the bash completion"
