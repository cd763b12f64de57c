#!/usr/bin/env bash
# Installs the build tree into a fresh prefix, checks that everything a
# desktop user gets is in its place, then starts the installed program as a
# first start in an empty home folder: it must find its samples under the
# prefix and copy them into the learner's data folder.
#
#   check_install_tree.sh <cmake> <build folder> <source folder> <application id>
set -euo pipefail

cmake=$1 build=$2 source=$3 id=$4
work=$(mktemp -d)
program_pid=""
trap '[[ -z $program_pid ]] || kill "$program_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    exit 1
}

data=$prefix/share/talvane
[[ -x $prefix/bin/talvane ]] || fail "bin/talvane is missing or not executable"
diff -r "$source/samples" "$data/samples" >&2 || fail "share/talvane/samples differs from the shipped samples"
cmp -s "$source/docs/readme.txt" "$data/readme.txt" || fail "share/talvane/readme.txt is missing or differs"
if [[ -f $build/manual.pdf ]]; then
    cmp -s "$build/manual.pdf" "$data/manual.pdf" || fail "share/talvane/manual.pdf is missing or differs"
fi
[[ -f $prefix/share/applications/$id.desktop ]] || fail "the .desktop file is missing"
[[ -f $prefix/share/metainfo/$id.metainfo.xml ]] || fail "the metainfo is missing"
[[ -f $prefix/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "the scalable icon is missing"

# Each PNG must really be of the size its folder promises: read it from the header.
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [[ ! -f $icon ]]; then
        fail "icon ${size}x${size} is missing"
        continue
    fi
    mapfile -t header < <(od -An -tu1 -v -w1 -j16 -N8 "$icon" | tr -d ' ')
    width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
    height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
    [[ $width == "$size" && $height == "$size" ]] || fail "icon ${size}x${size} is ${width}x${height}"
done

# A first start in an empty home: the samples shipped under the prefix reach
# <documents>/Talvane/samples, which proves the program found them there.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$work/runtime \
    QT_QPA_PLATFORM=offscreen TALVANE_AUDIO_SINK=null "$prefix/bin/talvane" >"$work/program.log" 2>&1 &
program_pid=$!
copied=$home/Documents/Talvane
for _ in $(seq 1 300); do
    [[ -f $copied/exlist.txt ]] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=""
if [[ -f $copied/exlist.txt ]]; then
    diff -r "$source/samples" "$copied/samples" >&2 ||
        fail "the installed program did not copy the samples it ships"
else
    cat "$work/program.log" >&2
    fail "the installed program did not set up the data folder"
fi

[[ $failures -eq 0 ]] || exit 1
echo "install tree: all checks passed"
