#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree as a desktop and a
# user meet it: the data found from any working folder, the batch command's result equal to
# the build tree's, the desktop entry and AppStream metadata valid, the manual pages clean.
#
# The installed window is started once too (command_line_open.py beside this script).
#
# usage: install_test.sh BUILD_DIR [CMAKE]
set -euo pipefail

build=$(cd "$1" && pwd)
cmake=${2:-cmake}
work=$(mktemp -d /tmp/norvessa-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
ok() {
    echo "ok: $*"
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    echo "FAILED: cmake --install" >&2
    exit 1
}

# The layout a desktop and man expect.
for file in \
    bin/norvessa-preview bin/norvessa-aquagram \
    share/norvessa/resources/demo_preprocessing_recipe.json \
    share/norvessa/resources/demo-data/DEMO_1.xlsx share/norvessa/resources/demo-data/DEMO_2.xlsx \
    share/norvessa/resources/icons/norvessa-logo.svg \
    share/applications/norvessa-preview.desktop \
    share/icons/hicolor/scalable/apps/norvessa-preview.svg \
    share/icons/hicolor/256x256/apps/norvessa-preview.png \
    share/metainfo/org.norvessa.Preview.metainfo.xml \
    share/man/man1/norvessa-preview.1.gz share/man/man1/norvessa-aquagram.1.gz; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ ! -e "$prefix/bin/resources" ] || fail "resources were installed beside the executables"
ok "installed layout"

# The hicolor folder names the icon's size: it must really be 256 x 256.
size=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", "not a PNG"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$prefix/share/icons/hicolor/256x256/apps/norvessa-preview.png")
[ "$size" = 256x256 ] || fail "the 256x256 icon is $size"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    "$prefix/share/icons/hicolor/scalable/apps/norvessa-preview.svg" || fail "the scalable icon is not XML"
ok "icons"

# The installed batch command finds its recipe below share/norvessa from an unrelated folder
# and gives the build tree's result, byte for byte.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
for run in "DEMO_1.xlsx" "DEMO_2.xlsx -r full -g Tap -g Sea --baseline Distilled"; do
    read -r demo options <<<"$run"
    # shellcheck disable=SC2086
    (cd "$build" && env -u NORVESSA_ROOT bin/norvessa-aquagram "bin/resources/demo-data/$demo" \
        $options -o "$work/build.json") || fail "the build tree's command failed on $run"
    # shellcheck disable=SC2086
    (cd "$elsewhere" && env -u NORVESSA_ROOT "$prefix/bin/norvessa-aquagram" \
        "$prefix/share/norvessa/resources/demo-data/$demo" $options -o installed.json) \
        || fail "the installed command failed on $run"
    if cmp -s "$work/build.json" "$elsewhere/installed.json"; then
        ok "installed norvessa-aquagram $run gives the build tree's JSON"
    else
        fail "installed norvessa-aquagram $run differs from the build tree's"
        diff <(python3 -m json.tool "$work/build.json") <(python3 -m json.tool "$elsewhere/installed.json") | head -20 >&2 || true
    fi
    rm -f "$work/build.json" "$elsewhere/installed.json"
done

# One version everywhere: the programs, the metadata, the manual pages.
version=$(env -u DISPLAY "$prefix/bin/norvessa-preview" --version)
version=${version#norvessa-preview }
[ -n "$version" ] || fail "norvessa-preview --version printed no version"
[ "$("$prefix/bin/norvessa-aquagram" --version)" = "norvessa-aquagram $version" ] \
    || fail "the two programs disagree on the version"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/org.norvessa.Preview.metainfo.xml" \
    || fail "the metadata's release is not $version"
for page in norvessa-preview norvessa-aquagram; do
    zcat "$prefix/share/man/man1/$page.1.gz" | head -1 | grep -q "\"norvessa $version\"" \
        || fail "$page.1 does not name version $version"
done
ok "version $version everywhere"

# Desktop entry and AppStream metadata, by the freedesktop.org and AppStream validators.
desktop=$prefix/share/applications/norvessa-preview.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && ! grep -qE ': (error|warning):' <<<"$out"; then
    ok "desktop-file-validate"
else
    fail "desktop-file-validate: $out"
fi
grep -qx 'Exec=norvessa-preview %f' "$desktop" || fail "the desktop entry does not pass the file with %f"
grep -qx 'Categories=Science;Education;DataVisualization;' "$desktop" || fail "categories"
for type in text/csv application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; do
    grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not open $type"
done
if out=$(appstreamcli validate --no-net "$prefix/share/metainfo/org.norvessa.Preview.metainfo.xml" 2>&1) \
    && out2=$(appstreamcli validate-tree --no-net "$prefix" 2>&1); then
    ok "appstreamcli validate and validate-tree"
else
    fail "appstreamcli: $out ${out2:-}"
fi

# The manual pages render at 80 columns without a single warning.
for page in norvessa-preview norvessa-aquagram; do
    file=$prefix/share/man/man1/$page.1.gz
    if ! MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.err"; then
        fail "man -l $page.1 failed: $(cat "$work/$page.err")"
    elif [ -s "$work/$page.err" ]; then
        fail "man -l $page.1 warned: $(cat "$work/$page.err")"
    else
        for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
            grep -q "^$section" "$work/$page.txt" || fail "$page.1 has no $section section"
        done
        ok "man -l $page.1"
    fi
done
grep -q -- "--snv-range" "$work/norvessa-aquagram.txt" || fail "norvessa-aquagram.1 lacks --snv-range"
# Every option the batch command's own help lists is in its manual page.
for option in $("$prefix/bin/norvessa-aquagram" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    grep -q -- "$option" "$work/norvessa-aquagram.txt" || fail "norvessa-aquagram.1 does not describe $option"
done

# The installed window opens its own bundled workbook named on the command line, as the
# desktop entry starts it.
if /usr/bin/python3 "$(dirname "$0")/command_line_open.py" "$prefix/bin/norvessa-preview" \
    >"$work/window.log" 2>&1; then
    ok "the installed norvessa-preview opens a file named on its command line"
else
    cat "$work/window.log" >&2
    fail "the installed norvessa-preview did not open the file named on its command line"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree passed"
