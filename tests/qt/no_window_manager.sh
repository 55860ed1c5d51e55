#!/usr/bin/env bash
# On an X server with no window manager nothing else gives a new window the
# keyboard: the program asks for it for its dialog, once the dialog's first
# frame is on the screen, and a key typed then reaches it (Alt+F4 closes it,
# and the program ends with status 0).
#
#   no_window_manager.sh PROGRAM
set -euo pipefail

program="$(realpath "$1")"
# shellcheck source=desktop_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"

start_x_server
unset QT_QPA_PLATFORM WAYLAND_DISPLAY PULSE_SERVER

mkdir "$work/run"
(cd "$work/run" && SDL_AUDIODRIVER=dummy exec "$program") >"$work/program.log" 2>&1 </dev/null &
program_pid=$!
started+=($program_pid)

window=""
find_window() {
  window="$(xdotool search --onlyvisible --name '^Timbrola$' 2>/dev/null | head -n1)"
  [ -n "$window" ]
}
focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$window" ]; }

wait_for 20 find_window || fail "no Timbrola window: $(cat "$work/program.log")"
wait_for 20 focused || fail "the dialog never got the keyboard focus (it is on $(xdotool getwindowfocus -f))"
xdotool key alt+F4
wait_for 20 process_gone "$program_pid" || fail "Alt+F4 did not end the program: $(cat "$work/program.log")"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with $status: $(cat "$work/program.log")"
echo "PASS: the dialog took the keyboard on an X server with no window manager"
