#!/bin/sh
# The Windows program under Wine choosing from what the system says: the
# pixel density (the prefix's LogPixels) chooses the font, the large one
# from 144 dots per inch on, which the window's size shows (80 x 25 cells of
# 8 x 16 or 16 x 32 pixels); the Windows version (Wine's Version setting)
# chooses the colour depth saved in the extra file, 32 bits from Windows
# Vista on, the default (0) on Windows XP and on Windows 98, which is no NT.
#
#   dpi_version_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

ws_own_prefix
ws_xserver 1600x1200x24
# dots per inch, Windows version, the window's size, screen_bpp saved
for case in 96:win7:640x400:32 143:winxp:640x400:0 144:win10:1280x800:32 192:win98:1280x800:0; do
  IFS=: read -r dpi version size bpp <<EOF2
$case
EOF2
  ws_reg_add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  ws_reg_add 'HKCU\Software\Wine' /v Version /t REG_SZ /d "$version"
  # Both are read as a session starts.
  wineserver -k
  wineserver -w
  { wineserver -p5 && wine cmd /c exit; } </dev/null >/dev/null 2>&1
  rm -f "$work"/*.cfg
  ws_start
  ws_wait_for "Main Menu"
  ws_keys Down
  got=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
  [ "$got" = "$size" ] || fail "$case: the window is $got"
  ws_keys Up
  ws_quit_saving
  got=$(ws_setting "$work/quillane-vorl.cfg" screen_bpp)
  [ "$got" = "$bpp" ] || fail "$case: screen_bpp saved is $got"
  printf '%s dpi, %s: a window of %s, screen_bpp %s\n' "$dpi" "$version" "$size" "$bpp"
done
printf 'Pixel density and version under Wine in %s s\n' $(($(date +%s) - started))
