#!/usr/bin/env bash
# Makes the packages with CPack as the package workflows do, unpacks each
# (dpkg-deb -x, tar, unzip), runs the packaged program in an empty folder
# (the .exe under wine) and checks the set and the documents beside it.
# Usage: run_packages.sh CMAKE CPACK SOURCE_DIR BUILD_ROOT MANIFEST DPKG_DEB UNZIP WINE64 VERSION WERROR
set -euo pipefail
. "$(dirname "$0")/../Testgen/testgen_lib.sh"

cmake=$1
cpack=$2
source_dir=$3
build_root=$4
manifest=$5
dpkg_deb=$6
unzip=$7
wine=$8
version=$9
werror=${10}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
cleanup() {
    "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Builds with toolchain $1 ("" for this machine) into $build_root/$2 and packages it.
package() {
    local dir=$build_root/$2
    rm -rf "$dir/_CPack_Packages"
    "$cmake" -S "$source_dir" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR="$werror" \
        ${1:+--toolchain "$source_dir/cmake/$1.cmake"} >/dev/null
    "$cmake" --build "$dir" >/dev/null
    (cd "$dir" && "$cpack" >/dev/null)
}

# Runs program $1 (with wine if $2 is "wine") in an empty folder; checks the set.
check_program() {
    local what=$1 runner=$2 program=$3 dir
    dir=$(mktemp -d "$work/run-XXXX")
    status=0
    (cd "$dir" && $runner "$program" >"$work/stdout.txt" 2>"$work/stderr.raw") || status=$?
    tr -d '\r' <"$work/stderr.raw" >"$work/stderr.txt"
    check_complete_run "$dir"
    for name in $(names 0 20); do tr -d '\r' <"$dir/$name" >"$dir/$name.lf" && mv "$dir/$name.lf" "$dir/$name"; done
    (cd "$dir" && sha256sum --quiet -c "$manifest") || fail "$what: files differ from the manifest"
    out=$($runner "$program" --version | tr -d '\r')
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
package "" linux
deb=$build_root/linux/quorvandel-testgen_${version}_$(dpkg --print-architecture).deb
tgz=$build_root/linux/quorvandel-testgen-$version-Linux.tar.gz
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
package mingw-w64 windows
zip=$build_root/windows/quorvandel-testgen-$version-win64.zip
[ -f "$zip" ] || fail "no $zip"
"$wine" wineboot --init >/dev/null 2>&1
mkdir "$work/zip"
"$unzip" -q "$zip" -d "$work/zip"
top=$work/zip/quorvandel-testgen-$version-win64
check_program ".zip" "$wine" "$top/quorvandel-testgen.exe"
check_docs ".zip" "$top"

finish "the .deb, the .tar.gz and the .zip"
