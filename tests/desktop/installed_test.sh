#!/usr/bin/env bash
# The program installed (`cmake --install` into a throw-away DESTDIR) and
# started by its link in bin, as a menu entry starts it: it runs from
# libexec/quomira/ and finds the update.so installed beside it, so no warning
# box comes before the window; the window's class is the entry's
# StartupWMClass. Then the uninstall script removes every file it installed.
# Needs QUOMIRA_BUILD, the build folder, and APP_ID.
source "$(dirname "$0")/lib.sh"

main="Quomira v1.3.0.0"
root="$DT_ROOT/destdir"
manifest="$QUOMIRA_BUILD/install_manifest_quomira.txt"

DESTDIR="$root" cmake --install "$QUOMIRA_BUILD" --component quomira --prefix /usr >"$DT_ROOT/install.log" 2>&1 ||
    fail "the install failed: $(cat "$DT_ROOT/install.log")"
[ -L "$root/usr/bin/quomira" ] || fail "no link to the program in $root/usr/bin"
entry="$root/usr/share/applications/$APP_ID.desktop"

start_desktop
QUOMIRA="$root/usr/bin/quomira"
start_program
# A warning that update.so is missing would come before the window.
wait_until 15 eval '[ "$(count_windows "$main")" = 1 ] || [ "$(count_windows "Ostrzeżenie")" != 0 ]' ||
    fail "neither the window nor a warning came"
expect_eq "$(count_windows "Ostrzeżenie")" 0 "warning boxes"
id=$(wait_window "$main") || exit 1
expect_eq "$(readlink "/proc/$PROGRAM_PID/exe")" "$root/usr/libexec/quomira/quomira" "the program running"
! grep -q "update.so" "$DT_ROOT/program.log" || fail "the program spoke of update.so"
class=$(xprop -id "$id" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"/\2/p')
expect_eq "$class" "$(sed -n 's/^StartupWMClass=//p' "$entry")" "the window's class"
note "the installed program started from $QUOMIRA, class $class"

close_window "$id"
wait_exit "$PROGRAM_PID" 10 || fail "the program did not end"

DESTDIR="$root" cmake -DMANIFEST="$manifest" -P "$QUOMIRA_BUILD/dist/uninstall.cmake" >"$DT_ROOT/uninstall.log" 2>&1 ||
    fail "the uninstall failed: $(cat "$DT_ROOT/uninstall.log")"
rm -f "$manifest"
left=$(find "$root" \( -type f -o -type l \) -printf '%P\n')
expect_eq "$left" "" "files left after the uninstall"
note "the uninstall removed every file"
