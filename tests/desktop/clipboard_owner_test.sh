#!/usr/bin/env bash
# Other programs on the X clipboard, the clipboard monitor on at 1 s: one
# that holds the clipboard and never answers (a hung program, as a stopped
# xclip), and one that holds a 100 MB text without links. The window keeps
# answering the window manager's pings (_NET_WM_PING) all along, also
# while "Dodaj linki ze schowka" waits for the mute owner; a link copied
# once the mute owner is gone is offered within the interval; a long text
# is read whole.
#
# Each ping round pings the window and a reference client beside it that
# answers at once (x_probe respond): the window may answer at most
# limit_ms later than the reference did in the same round, so a loaded
# machine, which delays both, does not count against the window.
source "$(dirname "$0")/lib.sh"

main="Quomira v1.3.0.0"
dialog="Dodaj linki"
limit_ms=500

start_desktop
folder="$HOME/.local/share/Quomira/"
category=$("$CATALOGUE_SEED" "$folder" "Różne") || fail "catalogue_seed failed"
printf '[Opcje]\nAktPoz=%s\nMonitorowanie=1\nCzasMon=1000\n' "$category" >"$folder/dovra.ini"

start_program
id=$(wait_window "$main") || exit 1
sleep 0.5
read -r cx cy _ _ < <(client_geometry "$id")

"$X_PROBE" respond >"$DT_ROOT/reference" &
track $!
wait_until 5 test -s "$DT_ROOT/reference" || fail "the reference client did not start"
reference=$(cat "$DT_ROOT/reference")

# pings SECS WHAT: pings for SECS seconds; fails when the window answered
# more than limit_ms after the reference in any round.
pings()
{
    local result excess
    result=$("$X_PROBE" ping "$1" "$id" "$reference") || fail "x_probe ping failed"
    note "$2: $result"
    excess=${result##* excess }
    [[ "$excess" =~ ^-?[0-9]+$ ]] || fail "x_probe ping said '$result'"
    [ "$excess" -le "$limit_ms" ] || fail "$2: the window answered a ping $excess ms late"
}

# ---- an owner that never answers
# mute: a new mute owner takes the clipboard; its pid in mute.
mute()
{
    "$X_PROBE" mute >"$DT_ROOT/mute" &
    mute=$!
    track "$mute"
    wait_until 5 grep -q '^owner' "$DT_ROOT/mute" || fail "the mute owner did not take the clipboard"
}
unmute()
{
    kill -9 "$mute"
    wait "$mute" 2>/dev/null  # reaped here, so the shell says nothing of the kill
    : >"$DT_ROOT/mute"
}
mute
pings 20 "a mute owner, the monitor ticking"

# Another mute owner, and at once "Dodaj linki ze schowka" (the toolbar's
# second button): it waits for the read of that owner once, the window
# answering meanwhile; a second time it does not wait.
unmute
mute
xdotool mousemove --sync "$((cx + 39))" "$((cy + 14))" click 1
pings 8 "a mute owner, the command waiting"
xdotool mousemove --sync "$((cx + 39))" "$((cy + 14))" click 1
pings 3 "a mute owner, the command again"
no_window "$dialog" || fail "something was offered from a mute owner"
[ -n "${DT_SHOT:-}" ] && import -window root "$DT_SHOT"

# ---- the owner goes; a link copied then is offered within the interval
unmute
printf 'http://po-wlascicielu.pl\n' | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
track $!
start=$(date +%s%N)
dialog_id=$(wait_window "$dialog" 10) || exit 1
note "the link was offered after $((($(date +%s%N) - start) / 1000000)) ms"
xdotool windowactivate --sync "$dialog_id" >/dev/null 2>&1 || xdotool windowfocus --sync "$dialog_id"
xdotool key --clearmodifiers Escape
wait_until 5 no_window "$dialog" || fail "the add-links dialog stayed open"

# ---- a 100 MB text without links: read once, never in the window's way
big="$DT_ROOT/big.txt"
yes 'Zwykły tekst, bez adresów, wiersz po wierszu.' | head -c 100M >"$big"
xclip -selection clipboard -i -quiet "$big" >/dev/null 2>&1 &
track $!
pings 15 "a 100 MB text without links"
no_window "$dialog" || fail "a text without links was offered"

# ---- a long text read whole: its one link is its last line
long="$DT_ROOT/long.txt"
{ head -c 20M "$big"; printf '\nhttp://na-końcu.pl/ż\n'; } >"$long"
xclip -selection clipboard -i -quiet "$long" >/dev/null 2>&1 &
track $!
dialog_id=$(wait_window "$dialog" 20) || exit 1
xdotool windowactivate --sync "$dialog_id" >/dev/null 2>&1 || xdotool windowfocus --sync "$dialog_id"
xdotool key --clearmodifiers Return
wait_until 5 no_window "$dialog" || fail "the add-links dialog stayed open"
xdotool mousemove --sync "$((cx + 300))" "$((cy + 84))" click 1
xdotool key --clearmodifiers ctrl+c
clipboard() { xclip -selection clipboard -o -t UTF8_STRING; }
wait_until 5 prints_exactly 'http://na-końcu.pl/ż' clipboard || fail "the stored link: $(clipboard | head -c 200)"
note "the link at the end of a 20 MB text was offered and stored"
