#!/bin/sh
# The Windows program under Wine opening its help pages with F1, installed
# on drive C: in a folder with a blank: the shell opens the page's
# file:///C:/ address as the file it names, with the program registered for
# pages (here the stand-in game, which records what it is given), for the
# main menu and for a page, each a page that exists below the program, as
# the zip lays them out.
#
#   help_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX SOURCE_DIR
wine_run=$1 program=$2 standin=$3 source=$5
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

ws_own_prefix
# The program on drive C:, its help pages below it as in the zip.
installed="$WINEPREFIX/drive_c/Quillane Setup"
mkdir -p "$installed/share/quillane-setup/help"
cp "$source"/app/help/*.html "$installed/share/quillane-setup/help/"
cp "$program" "$installed/quillane-vorl-setup.exe"
cp "$standin" "$installed/quillane-vorl.exe"
bin=$installed
# The browser, for pages: the shell opens a file's address as the file it
# names. The prefix, without Gecko, has no program for pages of its own.
browser="\"$(windows "$dir/bin/browser.exe")\" \"%1\""
cp "$standin" "$dir/bin/browser.exe"
ws_reg_add 'HKCR\.html' /ve /t REG_SZ /d htmlfile
ws_reg_add 'HKCR\htmlfile\shell\open\command' /ve /t REG_SZ /d "$browser"

ws_xserver
ws_start
ws_wait_for "Main Menu"
opened() { # PAGE: the address the browser got names the page, which exists
  for _ in $(seq 150); do
    [ -s "$record/args" ] && break
    sleep 0.1
  done
  [ -s "$record/args" ] || fail "F1 opened nothing for $1"
  address=$(sed -n 2p "$record/args")
  case "$address" in
    file:///C:/*/"$1".html | C:\\*\\"$1".html) ;;
    *) fail "F1 gave the browser $address for $1" ;;
  esac
  path=${address#file:///}
  host=$(wine winepath -u "$(printf '%s' "$path" | sed 's/%20/ /g')" 2>/dev/null | head -1)
  [ -f "$host" ] || fail "the page $address ($host) does not exist"
  printf 'F1 opened %s\n' "$address"
  rm -f "$record"/*
}
ws_keys F1
opened setup
ws_keys Down Down Return
ws_wait_for "Keyboard configuration"
ws_keys F1
opened setup-keyboard
ws_keys Escape
ws_wait_for absent "ESC=Close"
ws_quit_saving
printf 'Help under Wine in %s s\n' $(($(date +%s) - started))
