#!/bin/sh
# The Windows program under Wine with its working folder and the user's
# temporary folder (TEMP and TMP, as the user's environment in the
# registry sets them) named with "é" and in Cyrillic: it starts, saves its
# files in the working folder and launches the game from the main menu,
# with the response file in that temporary folder, by a path the game can
# open (the ANSI form, or the short form of a name the code page lacks).
#
#   unicode_paths_test.sh WINE_RUN PROGRAM STAND_IN WINE_PREFIX
wine_run=$1 program=$2 standin=$3
WINEPREFIX=${WINEPREFIX:-$4}
. "$(dirname "$0")/session.sh"
started=$(date +%s)

ws_own_prefix
for temp in 'C:\Temp café' 'C:\Временная'; do
  mkdir -p "$WINEPREFIX/drive_c/$(printf '%s' "${temp#C:\\}")"
done
ws_xserver
for case in 'café/игра:C:\Temp café' 'Игры/é:C:\Временная'; do
  folder="$dir/${case%%:*}" temp=${case#*:}
  mkdir -p "$folder"
  rm -rf "$record"/*
  ws_reg_add 'HKCU\Environment' /v TEMP /t REG_SZ /d "$temp"
  ws_reg_add 'HKCU\Environment' /v TMP /t REG_SZ /d "$temp"
  # The environment is read from the registry as a session starts.
  wineserver -k
  wineserver -w
  { wineserver -p5 && wine cmd /c exit; } </dev/null >/dev/null 2>&1

  ws_cwd=$folder ws_start
  ws_wait_for "Save parameters and launch VORL"
  ws_keys Down Down Down Down Down Down Return
  ws_wait_end
  [ "$ws_status" = 0 ] || fail "$case: the program ended with status $ws_status"
  [ -f "$folder/default.cfg" ] && [ -f "$folder/quillane-vorl.cfg" ] ||
    fail "$case: the settings were not saved in the working folder: $(ls -A "$folder")"
  [ -f "$record/args" ] || fail "$case: the game did not run"
  # One argument, a line as Windows ends lines.
  printf -- '-nogui\r\n' >"$dir/rsp"
  cmp -s "$record/rsp" "$dir/rsp" || fail "$case: the game read $(od -c "$record/rsp")"
  # The response file's path, in the ANSI code page, lies in the
  # temporary folder.
  response=$(sed -n 2p "$record/args" | iconv -f CP1252 -t UTF-8)
  case "$response" in
    @*) ;;
    *) fail "$case: the game's argument was $response" ;;
  esac
  host=$(wine winepath -u "${response#@}" 2>/dev/null | head -1)
  [ "$(dirname "$host")" -ef "$WINEPREFIX/drive_c/$(printf '%s' "${temp#C:\\}")" ] ||
    fail "$case: the response file $response ($host) was not in $temp"
  [ ! -e "$host" ] || fail "$case: the response file is left behind"
  printf '%s: saved in the working folder, the game given %s\n' "$case" "$response"
done
printf 'Unicode folders under Wine in %s s\n' $(($(date +%s) - started))
