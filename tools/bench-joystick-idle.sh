#!/usr/bin/env bash
# Prints figures for the gamepad page of the real program under Xvfb, with
# a controller SDL reads from a FIFO: the processor time and wake-ups of 5 s
# each of the page waiting for a button press (joystick events on, so the
# loop polls), then of the idle main menu after the page was closed (nothing
# of the joystick runs).
# Usage: tools/bench-joystick-idle.sh [path to quillane-setup]
set -euo pipefail
program=$(realpath "${1:-build/quillane-setup}")
# shellcheck source=lib/bench-common.sh
. "$(dirname "$0")/lib/bench-common.sh"
start_xvfb 1280x1024x24
bench_workdir
mkfifo "Bench Pad"
exec 3<>"Bench Pad" # a writer for as long as the program runs

SDL_JOYSTICK_DEVICE="Bench Pad" SDL_LINUX_JOYSTICK="'Bench Pad' 2 0 0" \
    GLYPHDECK_SCREEN_DUMP="$screen" "$program" -game vorl >/dev/null 2>&1 &
pid=$!
bench_kill_on_exit "$pid"
wait_screen "Main Menu"
find_window Quillane
keys Down Down Down Down Return
wait_screen "Gamepad/Joystick configuration"
report_idle "gamepad page, idle, 5 s"
keys Return
wait_screen "Center the D-pad"
report_idle "detection waiting for a button, 5 s"
keys Escape
wait_gone "Center the D-pad"
keys Escape
wait_gone "Gamepad/Joystick configuration"
report_idle "main menu after closing the page, 5 s"
