#!/usr/bin/env bash
# Makes the packages with CPack as the package workflows do, unpacks each
# (dpkg-deb -x, tar, unzip), runs the packaged program in an empty folder
# (the .exe under wine) and checks the set and the documents beside it.
# Usage: run_packages.sh --cmake CMAKE --cpack CPACK --source SOURCE_DIR
#     --build-root DIR --manifest MANIFEST --dpkg-deb DPKG_DEB --unzip UNZIP
#     --wine WINE64 --version VERSION --werror ON|OFF
set -euo pipefail
. "$(dirname "$0")/../Testgen/testgen_lib.sh"

named_args "$@"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
cleanup() {
    "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Builds with package preset $1 into $build_root/$1 and packages it.
package() {
    local dir=$build_root/$1
    rm -rf "$dir/_CPack_Packages"
    build_preset "$cmake" "$source" "$1" "$dir" "$werror"
    (cd "$dir" && "$cpack" >/dev/null)
}

# Runs program $3 (with runner $2, e.g. wine) in an empty folder and checks
# the set: the manifest's bytes, with CR LF line ends under wine; $1 names it.
check_program() {
    local what=$1 runner=$2 program=$3 dir
    dir=$(mktemp -d "$work/run-XXXX")
    run_in_crlf "$dir" $runner "$program"
    check_complete_run "$dir"
    if [ -n "$runner" ]; then
        check_crlf_set "$dir" 0 "$LAST"
    else
        (cd "$dir" && sha256sum --quiet -c "$manifest") || fail "$what: files differ from the manifest"
    fi
    out=$($runner "$program" --version | tr -d '\r' | head -n 1)
    [ "$out" = "quorvandel-testgen $version" ] || fail "$what: --version says $out"
}

# Checks that folder $1 holds the documents.
check_docs() {
    for doc in README.md LICENSE testset.sha256; do
        [ -s "$2/$doc" ] || fail "$1: no $doc"
    done
    cmp -s "$2/testset.sha256" "$manifest" || fail "$1: the manifest is not the project's"
}

# --- Linux: .deb and .tar.gz ----------------------------------------------------
package package
deb=$build_root/package/quorvandel-testgen_${version}_$(dpkg --print-architecture).deb
tgz=$build_root/package/quorvandel-testgen-$version-Linux.tar.gz
[ -f "$deb" ] || fail "no $deb"
[ -f "$tgz" ] || fail "no $tgz"

info=$("$dpkg_deb" -I "$deb")
for field in "Package: quorvandel-testgen" "Version: $version" "Section: devel" "Maintainer: " "Depends: libc6"; do
    grep -q "^ $field" <<<"$info" || fail ".deb: no '$field' in its control file"
done
mkdir "$work/deb"
"$dpkg_deb" -x "$deb" "$work/deb"
check_program ".deb" "" "$work/deb/usr/bin/quorvandel-testgen"
check_docs ".deb" "$work/deb/usr/share/doc/quorvandel-testgen"

mkdir "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
top=$work/tgz/quorvandel-testgen-$version-Linux
check_program ".tar.gz" "" "$top/bin/quorvandel-testgen"
check_docs ".tar.gz" "$top/share/doc/quorvandel-testgen"

# --- Windows: .zip ---------------------------------------------------------------
package package-windows
zip=$build_root/package-windows/quorvandel-testgen-$version-win64.zip
[ -f "$zip" ] || fail "no $zip"
"$wine" wineboot --init >/dev/null 2>&1
mkdir "$work/zip"
"$unzip" -q "$zip" -d "$work/zip"
top=$work/zip/quorvandel-testgen-$version-win64
check_program ".zip" "$wine" "$top/quorvandel-testgen.exe"
check_docs ".zip" "$top"

finish "the .deb, the .tar.gz and the .zip"
