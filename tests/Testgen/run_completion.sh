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
# being completed. With ORDERED=1, in the order bash shows them: as given
# where the completion asked for no sorting, else sorted. Then a line
# "(nospace)" where bash is to add no space after the word.
completions() {
    (cd "$work/here" && ORDERED=${ORDERED:-0} bash --norc --noprofile -c '
        . "$1" && . "$2" || exit 1
        # Outside a real prompt compopt cannot act: what it is asked is kept.
        compopt() { options+=" $*"; }
        options=""
        COMP_LINE=$3
        COMP_POINT=${#COMP_LINE}
        shift 3
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _quorvandel_testgen quorvandel-testgen "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        if [ "$ORDERED" = 1 ] && [[ $options == *"-o nosort"* ]]; then
            printf "%s\n" "${COMPREPLY[@]}"
        else
            printf "%s\n" "${COMPREPLY[@]}" | sort
        fi
        [[ $options != *"-o nospace"* ]] || echo "(nospace)"' _ "$bash_completion" "$completion" "$@")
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
row "--layout= --line-ends= --list" "$p --l" $p --l
row "cms domjudge kattis polygon" "$p --layout=" $p --layout = ""
row "polygon" "$p -o set --la p" $p -o set --la p
row "crlf lf" "$p --line-ends=" $p --line-ends = ""
row "crlf lf" "$p --line-ends " $p --line-ends ""
row "crlf" "$p --lin=c" $p --lin = c
row "--help" "$p --he" $p --he
row "--solution= (nospace)" "$p --so" $p --so
row "sub t.in" "$p --solution " $p --solution ""
row "--validate --verify --version" "$p --v" $p --v
row "--output= (nospace)" "$p --out" $p --out
row "--help --jobs= --layout= --line-ends= --list --output= --quiet --solution= --test --time-limit= --validate --verify --version -h -o -q" "$p -" $p -
row "$(seq 0 "$LAST" | sort | paste -sd ' ')" "$p --test " $p --test ""
row "$(seq 0 "$LAST" | sort | paste -sd ' ')" "$p --te " $p --te ""
row "$(seq 0 "$LAST" | grep '^1' | sort | paste -sd ' ')" "$p --test 1" $p --test 1
# Test numbers in the plan's order, not the text's (0 1 10 11 ... 2).
got=$(ORDERED=1 completions "$p --test " $p --test "" | paste -sd ' ')
[ "$got" = "$(seq 0 "$LAST" | paste -sd ' ')" ] || fail "'$p --test ': '$got', not in the plan's order"
row "sub" "$p -o " $p -o ""
row "sub" "$p -qo " $p -qo ""
row "sub" "$p --output=" $p --output = ""
row "sub" "$p --verify " $p --verify ""
row "sub" "$p -q --verify=" $p -q --verify = ""
row "sub" "$p --verify -q " $p --verify -q ""
row "sub t.in" "$p --validate " $p --validate ""
row "sub t.in" "$p --vali -q " $p --vali -q ""
row "" "$p --help " $p --help ""

finish "the bash completion"
