#!/usr/bin/env bash
# Makes the packages with CPack as the package workflows do, unpacks each
# (dpkg-deb -x, tar, unzip), runs the packaged program in an empty folder
# (the .exe under wine) and checks the set, the documents beside it and the
# manual page; lintian, at its most pedantic, must find nothing to say of
# the .deb.
# Usage: run_packages.sh --cmake CMAKE --cpack CPACK --source SOURCE_DIR
#     --build-root DIR --manifest MANIFEST
#     --dpkg-deb DPKG_DEB --unzip UNZIP --wine WINE64 --lintian LINTIAN
#     --man MAN --version VERSION --werror ON|OFF
set -euo pipefail
. "$(dirname "$0")/../Testgen/testgen_lib.sh"

named_args "$@"

# Everything, wine's prefix and its server's folder too, inside the build folder.
export WINEARCH=win64
wine_work "$build_root/run"

# Builds with preset $1 into $build_root/$2 and packages it there.
package() {
    local dir=$build_root/$2
    rm -rf "$dir/_CPack_Packages" "$dir"/*.deb "$dir"/*.tar.gz "$dir"/*.zip
    build_preset "$cmake" "$source" "$1" "$dir" "$werror"
    (cd "$dir" && "$cpack" >/dev/null)
}

# Runs program $3 (with runner $2, e.g. wine) in an empty folder and checks
# the set against manifest $4; $1 names it.
check_program() {
    local what=$1 runner=$2 program=$3 against=$4 dir
    dir=$(mktemp -d "$work/run-XXXX")
    run_in_crlf "$dir" $runner "$program"
    check_complete_run "$dir"
    (cd "$dir" && sha256sum --quiet -c "$against") || fail "$what: files differ from $(basename "$against")"
    [ -z "$runner" ] || check_crlf_set "$dir" 0 "$LAST"
    out=$($runner "$program" --version | tr -d '\r')
    out=${out%%$'\n'*}
    [ "$out" = "quorvandel-testgen $version" ] || fail "$what: --version says $out"
}

# Checks that folder $2 holds documents $3..., none empty; $1 names the package.
check_docs() {
    local what=$1 dir=$2
    shift 2
    for doc in "$@"; do
        [ -s "$dir/$doc" ] || fail "$what: no $doc"
    done
}

# Every link of the README in folder $2 of package $1 leads to a file
# there, and every file it names in backquotes as the licence or the
# changes is there.
check_links() {
    local what=$1 dir=$2 target
    for target in $(grep -o '](\([^)]*\))' "$dir/README.md" | sed 's/^](//; s/)$//' | grep -v '^https\?:'); do
        [ -e "$dir/$target" ] || fail "$what: the README links to $target, which is not beside it"
    done
    for named in LICENSE CHANGELOG.md copyright changelog.gz; do
        ! grep -q "\`$named\`" "$dir/README.md" || [ -e "$dir/$named" ] || fail "$what: the README names $named, which is not beside it"
    done
}

# Checks the manual page $2 of package $1: it renders without a warning,
# with its name and this version.
# The judges' validators in folder $2, the very files the build made, and
# ones that a judge's compiler takes as they are.
check_validator() {
    local name file
    for name in quorvandel-validator.cpp quorvandel-polygon-validator.cpp; do
        file=$2/$name
        cmp -s "$file" "$build_root/package/validator/$name" || { fail "$1: no $name in $2"; continue; }
        g++ -O2 -std=c++17 -o "$work/validator" "$file" 2>"$work/validator.err" && [ ! -s "$work/validator.err" ] ||
            fail "$1: $name does not build cleanly: $(head -c 300 "$work/validator.err")"
    done
}

check_man() {
    local page
    [ -s "$2" ] || { fail "$1: no manual page"; return; }
    page=$(MANWIDTH=80 "$man" --warnings -l "$2" 2>"$work/man.err")
    [ ! -s "$work/man.err" ] || fail "$1: the manual page renders with warnings: $(head -c 300 "$work/man.err")"
    grep -qE "quorvandel-testgen +- +write, +list," <<<"$page" || fail "$1: the manual page has no NAME"
    grep -q "quorvandel-testgen $version" <<<"$page" || fail "$1: the manual page is not of version $version"
}

# --- Linux: .deb and .tar.gz ----------------------------------------------------
package release package
deb=$build_root/package/quorvandel-testgen_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
[ -z "$(ls "$build_root/package"/*.tar.gz 2>/dev/null)" ] || fail "the .deb's build made a .tar.gz too"

info=$("$dpkg_deb" -I "$deb")
for field in "Package: quorvandel-testgen" "Version: $version" "Section: devel" "Maintainer: " "Depends: libc6"; do
    grep -q "^ $field" <<<"$info" || fail ".deb: no '$field' in its control file"
done
# The C library and nothing else.
grep -qE '^ Depends: libc6( \([^),]*\))?$' <<<"$info" || fail ".deb: depends on more than libc6: $(grep '^ Depends:' <<<"$info")"
# The long description as its source has it, every character kept.
diff <("$dpkg_deb" -f "$deb" Description | tail -n +2 | sed 's/^ //') \
     <(sed "s/@QUORVANDEL_TEST_COUNT@/$COUNT/g" "$source/doc/description.txt.in") >"$work/description.diff" ||
    fail ".deb: the description is not its source text: $(grep '^[<>]' "$work/description.diff" | paste -sd '|')"
mkdir "$work/deb"
"$dpkg_deb" -x "$deb" "$work/deb"
check_program ".deb" "" "$work/deb/usr/bin/quorvandel-testgen" "$manifest"
docs=$work/deb/usr/share/doc/quorvandel-testgen
check_docs ".deb" "$docs" README.md testset.sha256 copyright changelog.gz $(cd "$source/doc" && ls *.md)
check_links ".deb" "$docs"
check_validator ".deb" "$work/deb/usr/share/quorvandel-testgen"
cmp -s "$docs/testset.sha256" "$manifest" || fail ".deb: the manifest is not the project's"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$docs/copyright" &&
    grep -q '^License: Expat$' "$docs/copyright" || fail ".deb: the copyright file is not machine-readable, or not Expat"
[ "$(zcat "$docs/changelog.gz" | head -n 1)" = "quorvandel-testgen ($version) unstable; urgency=medium" ] ||
    fail ".deb: the changelog does not start with this version: $(zcat "$docs/changelog.gz" | head -n 1)"
check_man ".deb" "$work/deb/usr/share/man/man1/quorvandel-testgen.1.gz"
cmp -s "$work/deb/usr/share/bash-completion/completions/quorvandel-testgen" "$build_root/package/doc/quorvandel-testgen.bash" ||
    fail ".deb: no bash completion where bash-completion loads it"
# lintian at its most pedantic, its notes included: nothing to say (but its
# own complaint about running as root).
"$lintian" -I --pedantic "$deb" >"$work/lintian.txt" 2>&1 || true
if grep -vxF 'running with root privileges is not recommended!' "$work/lintian.txt" >/dev/null; then
    fail ".deb: lintian -I --pedantic says $(grep -vxF 'running with root privileges is not recommended!' "$work/lintian.txt" | paste -sd '|')"
fi

# The .tar.gz, a static build of its own, for any Linux.
package release-static package-tarball
tgz=$build_root/package-tarball/quorvandel-testgen-$version-Linux.tar.gz
[ -f "$tgz" ] || fail "no $tgz"
mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
top=$work/tgz/quorvandel-testgen-$version-Linux
check_program ".tar.gz" "" "$top/bin/quorvandel-testgen" "$manifest"
# Linked whole and position independent: no program interpreter, no library
# needed, a shared object's type so that its address is random.
elf=$(readelf -h -l -d "$top/bin/quorvandel-testgen")
grep -qE '^\s*Type:\s+DYN ' <<<"$elf" || fail ".tar.gz: the program is not position independent"
! grep -qE 'INTERP|\(NEEDED\)' <<<"$elf" || fail ".tar.gz: the program needs a loader or libraries: $(grep -E 'INTERP|NEEDED' <<<"$elf" | paste -sd '|')"
grep -q '^License: LGPL-2.1+ and GPL-3+ with GCC-exception-3.1$' "$top/share/doc/quorvandel-testgen/copyright" ||
    fail ".tar.gz: the copyright file does not say which libraries the program carries"
# In a root holding nothing but the program: no C library, no /dev, no /tmp.
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$work/root"
    cp "$top/bin/quorvandel-testgen" "$work/root/"
    status=0
    chroot "$work/root" /quorvandel-testgen -q -o /set >"$work/chroot.txt" 2>&1 || status=$?
    [ "$status" -eq 0 ] && [ ! -s "$work/chroot.txt" ] || fail ".tar.gz in an empty root: exit $status, $(head -c 200 "$work/chroot.txt")"
    check_set "$work/root/set" ".tar.gz in an empty root: not the set"
else
    echo "THE .tar.gz IN AN EMPTY ROOT DID NOT RUN: chroot needs root" >&2
    [ "${QUORVANDEL_REQUIRE_TOOLS:-0}" != 1 ] || fail ".tar.gz in an empty root: not run (chroot needs root)"
fi
check_docs ".tar.gz" "$top/share/doc/quorvandel-testgen" README.md testset.sha256 copyright changelog.gz
check_validator ".tar.gz" "$top/share/quorvandel-testgen"
check_docs ".tar.gz" "$top/share/doc/quorvandel-testgen/doc" $(cd "$source/doc" && ls *.md)
check_links ".tar.gz" "$top/share/doc/quorvandel-testgen"
check_man ".tar.gz" "$top/share/man/man1/quorvandel-testgen.1.gz"
cmp -s "$top/share/bash-completion/completions/quorvandel-testgen" "$build_root/package/doc/quorvandel-testgen.bash" ||
    fail ".tar.gz: no bash completion where bash-completion loads it"

# --- Windows: .zip ---------------------------------------------------------------
package windows-x86_64 package-windows
zip=$build_root/package-windows/quorvandel-testgen-$version-win64.zip
[ -f "$zip" ] || fail "no $zip"
"$wine" wineboot --init >/dev/null 2>&1
mkdir "$work/zip"
"$unzip" -q "$zip" -d "$work/zip"
top=$work/zip/quorvandel-testgen-$version-win64
check_docs ".zip" "$top" README.md LICENSE CHANGELOG.md testset-lf.sha256 testset-crlf.sha256 quorvandel-testgen.txt
check_validator ".zip" "$top/share/quorvandel-testgen"
check_docs ".zip" "$top/doc" $(cd "$source/doc" && ls *.md)
check_links ".zip" "$top"
cmp -s "$top/testset-lf.sha256" "$manifest" || fail ".zip: the LF manifest is not the project's"
cmp -s "$top/testset-crlf.sha256" "$CRLF_MANIFEST" || fail ".zip: the CR LF manifest is not the project's"
# The .exe's own set against the CR LF manifest it ships with.
check_program ".zip" "$wine" "$top/quorvandel-testgen.exe" "$top/testset-crlf.sha256"
grep -q "quorvandel-testgen $version" "$top/quorvandel-testgen.txt" && check_crlf "$top/quorvandel-testgen.txt" ||
    fail ".zip: the manual page's text is not this version's, or not CR LF"
! grep -q $'\b' "$top/quorvandel-testgen.txt" || fail ".zip: the manual page's text has overstriking"

finish "the .deb, the .tar.gz and the .zip"
