#!/bin/sh
# The Windows program under Wine finding the games' data files through
# the install records their installers left in the 32-bit view of the
# registry (written with `reg add /reg:32`): a classic edition's uninstall
# record and the store client's install folder (a folder per game under
# its "games"). The game selection offers the two games they hold, in the
# table's order, and not a game recorded in the 64-bit view alone, which a
# 32-bit installer never writes, nor one recorded by a value not of text.
#
#   install_records_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

ws_own_prefix
ws_program quillane-setup
mkdir -p "$dir/classic" "$dir/store/games/tamsk" "$dir/wide/vorl" "$dir/wide/games/vorl"
printf data >"$dir/classic/sarvane1.wad"
printf data >"$dir/store/games/tamsk/TAMSK.WAD"
printf data >"$dir/wide/vorl/vorl.wad"
printf data >"$dir/wide/games/vorl/vorl.wad"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
ws_reg_add "$uninstall\\Sarvane Classic Edition" /v UninstallString /t REG_SZ \
  /d "C:\\Quillane\\uninstl.exe /S $(windows "$dir/classic")" /reg:32
ws_reg_add 'HKLM\Software\Quillane\Store Client' /v InstallPath /t REG_SZ \
  /d "$(windows "$dir/store")" /reg:32
# Only in the 64-bit view: not offered.
ws_reg_add 'HKLM\Software\Quillane\Store Client' /v InstallPath /t REG_SZ \
  /d "$(windows "$dir/wide")" /reg:64
# A value of another type counts for nothing.
ws_reg_add 'HKLM\Software\Quillane\Anthology\Vorl' /v InstallPath /t REG_EXPAND_SZ \
  /d "$(windows "$dir/wide")" /reg:32

ws_xserver
ws_start
ws_wait_for "Select game"
shown=$(ws_screen)
printf '%s\n' "$shown" | grep -q "│ Sarvane" || fail "Sarvane is not offered"
printf '%s\n' "$shown" | grep -q "│ Tamsk" || fail "Tamsk is not offered"
! printf '%s\n' "$shown" | grep -q "│ Vorl" || fail "Vorl, recorded in the 64-bit view or not as text, is offered"
[ "$(printf '%s\n' "$shown" | grep -n "│ Sarvane" | cut -d: -f1)" -lt \
  "$(printf '%s\n' "$shown" | grep -n "│ Tamsk" | cut -d: -f1)" ] || fail "not in the table's order"
ws_keys Down Return
ws_wait_for "Save parameters and launch Tamsk"
ws_keys Escape
ws_wait_for "Exiting setup."
ws_keys Down Return
ws_wait_end
[ "$ws_status" = 0 ] || fail "the program ended with status $ws_status"
printf 'Install records offered Sarvane and Tamsk under Wine in %s s\n' $(($(date +%s) - started))
