#!/usr/bin/env bash
# Prints the processor time and wake-ups of 5 s of each start window left
# idle under Xvfb: the main menu, "Level Warp", its "Select level", and
# "Start multiplayer game".
# Usage: tools/bench-start-windows.sh [path to quillane-setup]
set -euo pipefail
program=$(realpath "${1:-build/quillane-setup}")
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
start_xvfb 1280x1024x24
bench_workdir
touch vorl.wad vorl2.wad

GLYPHDECK_SCREEN_DUMP="$screen" "$program" -game vorl >/dev/null 2>&1 &
pid=$!
bench_kill_on_exit "$pid"
wait_screen "Main Menu"
find_window Quillane
report_idle "main menu, idle 5 s"
keys F2
wait_screen "Level Warp"
report_idle "Level Warp, idle 5 s"
keys Down Down Return
wait_screen "Select level"
report_idle "Select level, idle 5 s"
keys Escape Escape
sleep 0.5
keys Down Down Down Down Down Down Down Return
wait_screen "Start multiplayer game"
report_idle "Start multiplayer game, idle 5 s"
