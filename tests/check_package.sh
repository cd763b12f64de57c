#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack and checks what a
# learner's package manager sees: the control fields (the libraries found by
# dpkg-shlibdeps and the run-time packages no link shows), exactly the files
# an install brings, a stripped program, a changelog of this version, and no
# error from lintian.
#
#   check_package.sh <cpack> <build folder> <source folder> <version> <application id>
# Exits 77 (skipped) when the Debian tools are missing.
set -euo pipefail

cpack=$1 build=$2 source=$3 version=$4 id=$5
for tool in "$cpack" dpkg-deb dpkg-shlibdeps lintian file; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps installs it)"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
package=$work/out/talvane_${version}_$(dpkg --print-architecture).deb
if [[ ! -f $package ]]; then
    ls "$work/out" >&2
    echo "FAIL: cpack made no $(basename "$package")" >&2
    exit 1
fi

field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == talvane ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', the program is $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
for name in Maintainer Section Priority Homepage Description; do
    [[ -n $(field "$name") ]] || fail "no $name"
done
# Depends: what the program links (from dpkg-shlibdeps, with versions) and
# what it loads by name at run time.
IFS=',' read -r -a depends <<<"$(field Depends)"
for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libgstreamer1.0-0 \
    libgstreamer-plugins-base1.0-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav \
    gstreamer1.0-pulseaudio qt6-translations-l10n fonts-ipafont-gothic; do
    found=0
    for entry in "${depends[@]}"; do
        read -r entry_name _ <<<"$entry"
        [[ $entry_name == "$needed" ]] && found=1
    done
    [[ $found == 1 ]] || fail "Depends lacks $needed: $(field Depends)"
done

# Exactly these files, all under /usr: what cmake --install installs, the
# manual pages and Debian's copyright and changelog.
dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
{
    echo usr/bin/talvane
    (cd "$source/samples" && find . -type f | sed 's|^\./|usr/share/talvane/samples/|')
    echo usr/share/talvane/readme.txt
    [[ ! -f $build/manual.pdf ]] || echo usr/share/talvane/manual.pdf
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    for size in 16 22 24 32 48 64 128 256; do
        echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo usr/share/man/man1/talvane.1.gz
    echo usr/share/man/ja/man1/talvane.1.gz
    echo usr/share/doc/talvane/copyright
    echo usr/share/doc/talvane/changelog.gz
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >&2 || fail "the package's files differ from the expected ones (< expected, > packaged)"

dpkg-deb -x "$package" "$work/root"
file -b "$work/root/usr/bin/talvane" | grep -q ', stripped' || fail "usr/bin/talvane is not stripped"
"$work/root/usr/bin/talvane" --version | grep -qxF "talvane $version" || fail "the packaged program is not version $version"
changelog_top=$(zcat "$work/root/usr/share/doc/talvane/changelog.gz" | head -n 1)
[[ $changelog_top == "talvane ($version) "* ]] || fail "the changelog's newest entry is '$changelog_top', not $version"

# Errors fail; the warnings are printed for the reader.
status=0
lintian --fail-on error --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
case $status in
0) ;;
1) fail "lintian reports errors" ;;
*) fail "lintian could not check the package (status $status)" ;;
esac

[[ $failures -eq 0 ]] || exit 1
echo "Debian package: all checks passed"
