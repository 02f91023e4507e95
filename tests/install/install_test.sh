#!/usr/bin/env bash
# `cmake --install` into a DESTDIR, file by file: the program in
# libexec/quomira/ beside the update.so it loads from its own folder, the
# link to it in bin, the menu entry and the AppStream metainfo (both
# validated), the icon at each size of the icon theme, the icons' origin and
# licence; then the uninstall script removes every file and the program's own
# folders. Twice: under /usr, and under a prefix with a blank and a "%",
# which the menu entry's Exec line must quote.
#
# Needs BUILD_DIR, SOURCE_DIR and APP_ID (from the test's definition),
# desktop-file-validate (desktop-file-utils), appstreamcli (appstream), file.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/quomira-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
manifest="$BUILD_DIR/install_manifest_quomira.txt"

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

expect_eq()
{
    [ "$1" = "$2" ] || fail "${3:-value}: expected '$2', got '$1'"
}

# What an install under any prefix holds, relative to it.
expected_files()
{
    local size
    printf '%s\n' bin/quomira libexec/quomira/quomira libexec/quomira/update.so \
        "share/applications/$APP_ID.desktop" "share/metainfo/$APP_ID.metainfo.xml" \
        share/doc/Quomira/COPYING.adwaita-icon-theme share/doc/Quomira/IMAGES.md
    for size in 16 22 24 32 48 64 128 256; do
        echo "share/icons/hicolor/${size}x$size/apps/$APP_ID.png"
    done
}

# desktop-file-validate on the menu entry: no complaint, but where the
# validator predates SingleMainWindow (desktop entry spec 1.5; Debian 12 has
# desktop-file-utils 0.26, which knows spec 1.4) the one about that key.
validate_entry()
{
    local probe="$work/probe.desktop" log="$work/validate.log"
    printf '[Desktop Entry]\nType=Application\nName=a\nExec=a\nSingleMainWindow=true\n' >"$probe"
    desktop-file-validate "$entry" >"$log" 2>&1
    local status=$?
    if desktop-file-validate "$probe" >/dev/null 2>&1; then
        [ "$status" = 0 ] && [ ! -s "$log" ] || fail "desktop-file-validate: $(cat "$log")"
    else
        ! grep -vF 'error: file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' "$log" ||
            fail "desktop-file-validate: $(cat "$log")"
    fi
}

# The value of KEY in the menu entry's group.
entry_value()
{
    sed -n "s/^$1=//p" "$entry"
}

check_install()
{
    local prefix=$1 exec_line=$2 root top size found
    root="$work/root$((++installs))"
    top="$root$prefix"
    DESTDIR="$root" cmake --install "$BUILD_DIR" --component quomira --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "the install failed: $(cat "$work/install.log")"

    found=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | sort)
    expect_eq "$found" "$(expected_files | sed "s|^|${prefix#/}/|" | sort)" "files installed under '$prefix'"

    [ ! -L "$top/libexec/quomira/quomira" ] && [ -x "$top/libexec/quomira/quomira" ] || fail "the program is no executable"
    cmp -s "$top/libexec/quomira/quomira" "$BUILD_DIR/window/quomira" || fail "the program differs from the built one"
    cmp -s "$top/libexec/quomira/update.so" "$BUILD_DIR/window/update.so" || fail "update.so differs from the built one"
    expect_eq "$(readlink "$top/bin/quomira")" ../libexec/quomira/quomira "the link in bin"
    for size in 16 22 24 32 48 64 128 256; do
        file -b "$top/share/icons/hicolor/${size}x$size/apps/$APP_ID.png" | grep -q "PNG image data, $size x $size," ||
            fail "the ${size}x$size icon is no PNG of that size"
    done
    cmp -s "$top/share/doc/Quomira/COPYING.adwaita-icon-theme" "$SOURCE_DIR/resources/COPYING.adwaita-icon-theme" ||
        fail "the icons' licence differs from the source's"

    entry="$top/share/applications/$APP_ID.desktop"
    validate_entry
    expect_eq "$(entry_value Exec)" "$exec_line" "the entry's Exec"
    expect_eq "$(entry_value Icon)" "$APP_ID" "the entry's Icon"
    expect_eq "$(entry_value StartupWMClass)" Quomira "the entry's StartupWMClass (the window's class)"
    expect_eq "$(entry_value SingleMainWindow)" true "the entry's SingleMainWindow"

    local metainfo="$top/share/metainfo/$APP_ID.metainfo.xml"
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream.log")"
    ! grep -q '^[EW]:' "$work/appstream.log" || fail "appstreamcli validate: $(cat "$work/appstream.log")"
    grep -qF "<id>$APP_ID</id>" "$metainfo" || fail "the metainfo's id is not $APP_ID"
    grep -qF "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $APP_ID.desktop"
    local page
    page=$(sed -n 's/.*kWebPage\[\] = "\(.*\)";/\1/p' "$SOURCE_DIR/window/dialogs/AboutBox.h")
    grep -qF "<url type=\"homepage\">$page</url>" "$metainfo" || fail "the metainfo's web page is not the About box's, $page"
    grep -q '<image type="source">https\?://.*</image>' "$metainfo" || fail "the metainfo names no screenshot"

    DESTDIR="$root" cmake -DMANIFEST="$manifest" -P "$BUILD_DIR/dist/uninstall.cmake" >"$work/uninstall.log" 2>&1 ||
        fail "the uninstall failed: $(cat "$work/uninstall.log")"
    found=$(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n')
    expect_eq "$found" "" "files left after the uninstall"
    [ ! -e "$top/libexec/quomira" ] && [ ! -e "$top/share/doc/Quomira" ] || fail "the program's own folders stayed"
    echo "-- installed under '$prefix', checked and removed"
}

installs=0
check_install /usr '"/usr/bin/quomira"'
check_install "/opt/Moje programy%" '"/opt/Moje programy%%/bin/quomira"'
rm -f "$manifest"
