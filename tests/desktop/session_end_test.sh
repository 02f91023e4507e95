#!/usr/bin/env bash
# The end of a session closes the program as "Zamknij" does: SIGTERM (what a
# logout sends) and SIGHUP (a terminal that goes away) to a window resized to
# 900 x 600 leave that size and its place in the settings, and the process
# ends within 3 s of the signal; also while a dialog of the program is open.
# Started with SIGHUP ignored (nohup), the program keeps it ignored.
source "$(dirname "$0")/lib.sh"

main="Quomira v1.3.0.0"
settings="$HOME/.local/share/Quomira/dovra.ini"

has_frame() { [ "$(frame_extents "$1")" != "0 0 0 0" ]; }

# Starts the program from a stored 700 x 500 and resizes its outer frame to
# 900 x 600; the frame's "X Y" in place.
start_resized()
{
    local id left right top bottom
    mkdir -p "$(dirname "$settings")"
    printf '[Opcje]\r\nSzer=700\r\nWys=500\r\nPolX=60\r\nPolY=40\r\n' >"$settings"
    start_program
    id=$(wait_window "$main") || exit 1
    wait_until 5 has_frame "$id" || fail "openbox put no frame on the window"
    read -r left right top bottom < <(frame_extents "$id")
    xdotool windowsize --sync "$id" $((900 - left - right)) $((600 - top - bottom))
    wait_geometry "$id" "* * 900 600" >/dev/null || fail "the window was not resized to 900 x 600"
    read -r x y _ _ < <(window_geometry "$id")
    main_id=$id
}

# Sends SIGNAL and checks the program ended within 3 s, its settings saved.
end_with()
{
    local signal=$1
    kill -s "$signal" "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 3 || fail "the program did not end within 3 s of SIG$signal"
    expect_eq "$(ini_value Szer) $(ini_value Wys) $(ini_value PolX) $(ini_value PolY)" "900 600 $x $y" \
        "the settings after SIG$signal"
}

# Whether the program ignores SIGNAL (a number), from its /proc status.
ignores()
{
    local mask
    mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$PROGRAM_PID/status")
    (((16#$mask >> ($1 - 1)) & 1))
}

start_desktop

# As a terminal starts it, whatever this test was started with.
PROGRAM_ENV=(--default-signal=TERM,HUP)
for signal in TERM HUP; do
    start_resized
    end_with "$signal"
    note "SIG$signal: the program closed as by Zamknij, 900 x 600 at $x $y kept"
done

# The options dialog open ("Ustawienia programu", the toolbar's seventeenth
# button): the signal cancels it and the close goes on.
start_resized
read -r cx cy _ _ < <(client_geometry "$main_id")
xdotool mousemove --sync $((cx + 450)) $((cy + 14)) click 1
wait_window "Opcje programu" 10 >/dev/null || exit 1
[ -n "${DT_SHOT:-}" ] && sleep 0.5 && xwd -root -out "${DT_SHOT%.png}.xwd"
end_with TERM
note "SIGTERM with the options dialog open: the program closed as by Zamknij"

# Started by nohup: SIGHUP stays ignored, and a logout still closes it.
PROGRAM_ENV=(--default-signal=TERM --ignore-signal=HUP)
start_resized
ignores 1 || fail "the program started by nohup took SIGHUP"
kill -s HUP "$PROGRAM_PID"  # an ignored signal is dropped as it is sent
end_with TERM
note "started by nohup: SIGHUP ignored, SIGTERM closed the program as by Zamknij"
