#!/usr/bin/env bash
# On a screen scaled by 2 (QT_SCALE_FACTOR=2, as on a 4K screen) the images
# of the lists and of the menus are their 32 px renditions, pixel for pixel:
# the category's folder and the web link's page in the lists, the first item
# of the link list's menu. A 16 px picture blown up would be blocky or
# blurred and match nowhere. The screenshot is kept as $DT_SHOT when set.
source "$(dirname "$0")/lib.sh"

images="$(dirname "$0")/../../resources/imagelist1"
main="Quomira v1.3.0.0"
shot=${DT_SHOT:-$DT_ROOT/hidpi.png}

# "X Y" of each place of the 32 px rendition of image NN on the screen, one a
# line, once there is one beside the places given in OTHERS, within SECS.
find_icon()
{
    local icon="$images/$1@2x.png" secs=$2 others=${3:-} i places
    for ((i = 0; i < secs * 2; i++)); do
        places=$("$SCREEN_ICON" "$icon" "$shot" | grep -vxF -e "$others")
        [ -n "$places" ] && echo "$places" && return 0
        sleep 0.5
    done
    return 1
}

start_desktop
folder="$HOME/.local/share/Quomira/"
category=$("$CATALOGUE_SEED" "$folder" "Praca" "http://a.pl" "strona") || fail "catalogue_seed failed"
printf '[Opcje]\nAktPoz=%s\n' "$category" >"$folder/dovra.ini"

PROGRAM_ENV=(QT_SCALE_FACTOR=2)
start_program
wait_window "$main" >/dev/null

read -r fx fy < <(find_icon 21 10) || fail "no sharp category image (21) on the screen; see $shot"
note "the category's image at $fx,$fy"
read -r lx ly < <(find_icon 07 5) || fail "no sharp web link image (07) on the screen; see $shot"
note "the web link's image at $lx,$ly"

# The link list's menu, opened on the link's row; its first item is "Otwórz
# link(i) w domyślnym programie", image 25; the place of any such image on
# the screen before (the toolbar's, where its background is plain) is left out.
before=$("$SCREEN_ICON" "$images/25@2x.png")
xdotool mousemove --sync $((lx + 200)) $((ly + 16)) click 3
read -r mx my < <(find_icon 25 5 "$before") || fail "no sharp menu image (25) on the screen; see $shot"
note "the menu's first image at $mx,$my"
xdotool key Escape
