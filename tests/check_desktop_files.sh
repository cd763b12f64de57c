#!/usr/bin/env bash
# Validates the launcher and the AppStream metainfo offline, and checks what
# the validators cannot: that both name the same id, that the metainfo's
# newest release is the program's version, that its screenshot is a file we
# ship in the repository and that every MIME type is one the desktop knows.
#
#   check_desktop_files.sh <source folder> <application id> <version>
set -euo pipefail

source=$1 id=$2 version=$3
desktop=$source/data/$id.desktop
metainfo=$source/data/$id.metainfo.xml
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Hints are advice; errors and warnings fail.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
if grep -E ': (error|warning):' <<<"$report" >&2; then fail "desktop-file-validate complained"; fi
appstreamcli validate --pedantic --no-net "$metainfo" >&2 || fail "appstreamcli validate"

key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Icon) == "$id" ]] || fail "Icon is '$(key Icon)', not $id"
[[ $(key Exec) == "talvane "* ]] || fail "Exec '$(key Exec)' does not start the program"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"

newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "newest release in the metainfo is '$newest', the program is $version"

# Screenshots are fetched from the project's main branch: the file must exist there.
while read -r url; do
    file=${url#https://raw.githubusercontent.com/kestova/talvane/main/}
    [[ $file != "$url" ]] || fail "screenshot $url is not in the repository"
    [[ -f $source/$file ]] || fail "screenshot $file is missing"
done < <(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g')

# A misspelt or alias MIME type is silently never matched.
if [[ -d /usr/share/mime ]]; then
    IFS=';' read -r -a types <<<"$(key MimeType)"
    [[ ${#types[@]} -gt 0 ]] || fail "no MimeType"
    for type in "${types[@]}"; do
        [[ -f /usr/share/mime/$type.xml ]] || fail "MIME type $type is unknown or an alias"
    done
fi

# The launcher claims only files that the open dialog offers: each type has a
# file name pattern of the dialog's.
offered=$(grep -o '\*\.[a-z0-9]*' "$source/src/app/open_dialog.cpp" | sort -u)
if [[ -f /usr/share/mime/globs2 ]]; then
    for type in "${types[@]}"; do
        patterns=$(awk -F: -v t="$type" '$2 == t { print $3 }' /usr/share/mime/globs2)
        grep -qxF -f <(echo "$offered") <<<"$patterns" ||
            fail "MIME type $type is not a file the open dialog offers"
    done
fi

[[ $failures -eq 0 ]] || exit 1
echo "desktop files: all checks passed"
