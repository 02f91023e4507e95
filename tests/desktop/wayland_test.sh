#!/usr/bin/env bash
# A Wayland session with XWayland, started as a desktop menu starts the
# program (WAYLAND_DISPLAY, DISPLAY and XDG_SESSION_TYPE=wayland set,
# QT_QPA_PLATFORM unset) with Qt's Wayland plugin installed: the program runs
# on X11 through XWayland, so its window is an X11 window there, its stored
# position is used, and a close saves that position back.
#
# The compositor is weston, headless, with its XWayland. weston's XWayland
# takes the lowest display number that is free; as root the test runs in
# mount and network namespaces of its own with a private /tmp/.X11-unix, so
# that no X server of another test is seen or taken. Otherwise weston's lock
# file keeps the display its own, and the display is read from its log.
if [ "$(id -u)" = 0 ] && [ -z "${QUOMIRA_NAMESPACE:-}" ] && unshare --mount --net true 2>/dev/null; then
    exec unshare --mount --net env QUOMIRA_NAMESPACE=1 bash "$0" "$@"
fi
if [ -n "${QUOMIRA_NAMESPACE:-}" ]; then
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix || {
        echo "FAIL: no private /tmp/.X11-unix" >&2
        exit 1
    }
fi
source "$(dirname "$0")/lib.sh"

main="Quomira v1.3.0.0"
socket=quomira-wayland

# weston headless with XWayland; DISPLAY is the display its XWayland took.
# It draws (pixman) so that a screenshot shows the desktop, and its debug
# protocols are on: they give its scene graph and its screenshots.
start_weston()
{
    weston --backend=headless-backend.so --use-pixman --xwayland --debug --no-config --socket="$socket" \
        --width=1280 --height=1024 --log="$DT_ROOT/weston.log" >/dev/null 2>&1 &
    track $!
    wait_until 10 grep -q 'xserver listening on display' "$DT_ROOT/weston.log" ||
        fail "weston did not start its XWayland: $(cat "$DT_ROOT/weston.log")"
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$DT_ROOT/weston.log" | head -n 1)
    export DISPLAY
    note "weston on $socket, XWayland on $DISPLAY"
    # XWayland starts at its first client.
    wait_until 10 xwininfo -root || fail "XWayland did not answer on $DISPLAY"
}

# "X Y" on the compositor's screen of the surface weston shows the main
# window in (with weston's frame and shadow around it), from its scene graph;
# empty while there is none. The X11 coordinates under weston's XWayland say
# nothing of the place on the screen.
view_position()
{
    WAYLAND_DISPLAY=$socket timeout 5 weston-debug scene-graph 2>/dev/null | awk -v title="$main" '
        index($0, "top-level window '"'"'" title "'"'"'") { found = 1; next }
        found && /position:/ { gsub(/[(),]/, " "); print $2, $3; exit }'
}
no_view() { [ -z "$(view_position)" ]; }
has_view() { [ -n "$(view_position)" ]; }

start_weston
folder="$HOME/.local/share/Quomira"
mkdir -p "$folder"
# As a menu starts it in a Wayland session.
PROGRAM_ENV=(-u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland DISPLAY="$DISPLAY")

# Two starts from two stored places: the window is an X11 window on
# XWayland, it moves on the screen as the stored place does, and each close
# (SIGTERM, as a logout) saves the place it was given.
views=()
for place in "210 160" "410 260"; do
    read -r px py <<<"$place"
    printf '[Opcje]\r\nSzer=700\r\nWys=500\r\nPolX=%s\r\nPolY=%s\r\n' "$px" "$py" >"$folder/dovra.ini"
    start_program
    id=$(wait_window "$main" 20) || exit 1
    wait_until 10 has_view || fail "weston shows no window '$main'"
    views+=("$(view_position)")
    note "stored at $px $py: X11 window $id on XWayland, shown by weston at ${views[-1]}"
    if [ -n "${DT_SHOT:-}" ] && [ "${#views[@]}" = 1 ]; then
        (cd "$DT_ROOT" && WAYLAND_DISPLAY=$socket weston-screenshooter) && cp "$DT_ROOT"/wayland-screenshot-*.png "$DT_SHOT"
    fi
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 10 || fail "the program did not end on SIGTERM"
    expect_eq "$(ini_value PolX) $(ini_value PolY) $(ini_value Szer) $(ini_value Wys)" "$px $py 700 500" "saved frame"
    wait_until 10 no_view || fail "weston still shows the window of the ended program"
done
read -r x1 y1 <<<"${views[0]}"
read -r x2 y2 <<<"${views[1]}"
expect_eq "$((x2 - x1)) $((y2 - y1))" "200 100" "the window's move on the screen between the two stored places"
note "the stored position is used and saved back"

# The same session without X11 (no DISPLAY): the program still runs, on
# Qt's Wayland plugin, and a logout still keeps its settings. Wayland tells
# no client where its window is: the stored place stays as it was.
printf '[Opcje]\r\nSzer=700\r\nWys=500\r\nPolX=210\r\nPolY=160\r\n' >"$folder/dovra.ini"
PROGRAM_ENV=(-u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland)
start_program
wait_until 20 has_view || fail "no window of the program on Wayland"
[ -z "$(search_windows --name "^$main\$")" ] || fail "the program ran on X11 without a DISPLAY"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10 || fail "the program did not end on SIGTERM"
expect_eq "$(ini_value Szer) $(ini_value Wys) $(ini_value AktPoz)" "700 500 -1" "the settings saved on Wayland"
expect_eq "$(ini_value PolX) $(ini_value PolY)" "210 160" "the stored place after a close on Wayland"
note "without X11 the program runs on Wayland and keeps its settings at a logout, the stored place too"
