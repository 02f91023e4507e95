#!/usr/bin/env bash
# The tray on a real desktop. Without a tray host, minimising leaves the
# window minimised (iconic) and still in the window manager's client list, and
# it can be brought back. With trayer as the tray host, the icon sits in the
# tray; minimising hides the window (withdrawn: no window, no entry in the
# client list that taskbars show); a left click on the icon brings it back
# active; the clipboard monitor, switched on from the tray menu, offers links
# while the window is hidden, and the program stays hidden after that dialog;
# a tray that goes away brings the window back, hidden either way and under
# load, one that starts again gets the icon, and one click on it brings the
# window back; the tray menu's "Zamknij" ends the program with the settings
# written.
source "$(dirname "$0")/lib.sh"

main="Quomira v1.3.0.0"

no_window() { [ "$(count_windows "$1")" = 0 ]; }

# ---- without a tray host
start_desktop
start_program
id=$(wait_window "$main") || exit 1
wait_until 5 is_shown "$id" || fail "the window is not shown at start"
xdotool windowminimize --sync "$id"
wait_until 5 is_iconic "$id" || fail "without a tray: not minimised (state '$(wm_state "$id")')"
sleep 0.5
is_iconic "$id" || fail "without a tray: the minimised window left the client list (state '$(wm_state "$id")')"
xdotool windowactivate --sync "$id" 2>/dev/null
wait_until 5 is_shown "$id" || fail "without a tray: the minimised window could not be brought back"
close_window "$id"
wait_exit "$PROGRAM_PID" 10 || fail "the program did not end after its window was closed"
note "without a tray: minimised, listed, restored"

# ---- with trayer as the tray host
start_tray
rm -f "$HOME/.local/share/Quomira/dovra.ini"
start_program
id=$(wait_window "$main") || exit 1
wait_until 10 tray_icon >/dev/null || fail "no tray icon in the tray"
icon=$(tray_icon)
note "icon $icon at $(client_geometry "$icon")"

for round in 1 2; do
    before=$(window_geometry "$id")
    xdotool windowminimize "$id"
    wait_until 5 is_withdrawn "$id" || fail "round $round: minimising did not hide the window (state '$(wm_state "$id")')"
    [ "$(count_windows "$main")" = 0 ] || fail "round $round: a hidden window is still visible"
    click_icon 1
    wait_until 5 is_shown "$id" || fail "round $round: a click on the icon did not bring the window back"
    wait_until 5 is_active "$id" || fail "round $round: the window came back inactive"
    got=$(wait_geometry "$id" "$before") || fail "round $round: back at '$got', not where it was ('$before')"
done
note "minimised to the tray and brought back twice"

# The tray goes away while the window is hidden in it (the panel crashes),
# round after round, with busy loops beside the program as on a loaded
# desktop. Hidden by the tray menu's "Ukryj" (chosen with the keyboard) or by
# the title bar's minimise button, the window comes back by itself. Once a
# tray runs again the icon is in it, "Ukryj" hides the window to it, and one
# click on the icon brings the window back to stay.
hide_to_tray()
{
    case $1 in
    Ukryj) tray_menu Up Up ;;
    minimise) click_minimise_button "$id" ;;
    esac
    wait_until 5 is_withdrawn "$id" || fail "$2: $1 did not hide the window (state '$(wm_state "$id")')"
}

start_load 4
for round in 1 2 3 4 5 6; do
    way=Ukryj
    [ $((round % 2)) = 0 ] && way=minimise
    hide_to_tray "$way" "round $round"
    stop_tray
    wait_until 8 is_shown "$id" ||
        fail "round $round: hidden by $way, the window stayed hidden when the tray went away (state '$(wm_state "$id")')"
    start_tray
    wait_until 10 tray_icon >/dev/null || fail "round $round: no icon in the tray started again"
    icon=$(tray_icon)
    screenshot "round$round"
    hide_to_tray Ukryj "round $round, the tray started again"
    click_icon 1
    wait_until 3 is_shown "$id" || fail "round $round: one click on the icon did not bring the window back (state '$(wm_state "$id")')"
    wait_until 5 is_active "$id" || fail "round $round: the window came back inactive"
    sleep 1  # a window manager that minimises it again does so by now
    is_shown "$id" || fail "round $round: the window came back and left again (state '$(wm_state "$id")')"
done
stop_load
note "the tray went away and came back six times, under load: the window came back each time, and from the new tray at one click"

# The monitor goes on keeping the window hidden: links put on the clipboard
# are offered by the add-links dialog, and once it is cancelled the program
# still runs and its window stays in the tray.
tray_menu Down
read -r x y w h < <(window_geometry "$id")
tray_menu Up Up
wait_until 5 is_withdrawn "$id" || fail "\"Ukryj\" did not hide the window (state '$(wm_state "$id")')"
printf 'http://tray.example/1\nhttp://tray.example/2\n' | xclip -selection clipboard -quiet >/dev/null 2>&1 &
track $!
dialog=$(wait_window "Dodaj linki" 10) || exit 1
is_withdrawn "$id" || fail "the add-links dialog brought the main window back"
xdotool windowactivate --sync "$dialog" 2>/dev/null
xdotool key Escape
wait_until 5 no_window "Dodaj linki" || fail "Escape did not close the add-links dialog"
sleep 0.5
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended when the add-links dialog closed"
is_withdrawn "$id" || fail "the main window came back when the add-links dialog closed"
note "links offered while hidden; the program stays in the tray after the dialog"


tray_menu Up
wait_exit "$PROGRAM_PID" 10 || fail "the tray menu's \"Zamknij\" did not end the program"
for key in AktPoz Szer Wys PolX PolY Pasek Monitorowanie CzasMon; do
    [ -n "$(ini_value "$key")" ] || fail "the settings file lacks $key after \"Zamknij\""
done
expect_eq "$(ini_value Monitorowanie)" 1 "the monitor switched on from the tray menu"
# Closed while hidden: the place and size are those the window had when shown.
expect_eq "$(ini_value PolX) $(ini_value PolY) $(ini_value Szer) $(ini_value Wys)" "$x $y $w $h" "geometry saved while hidden"
note "the tray menu's \"Zamknij\" ended the program with the settings written"
