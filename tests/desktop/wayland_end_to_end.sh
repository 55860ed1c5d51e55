#!/usr/bin/env bash
# Timbrola on Wayland, as a screen reader user meets it: a compositor with
# no screen (weston's headless backend), the accessibility bus, and a sound
# server recorded from its null sink; the program started with no X display
# at all. Headless weston has no input devices, so every press is made as a
# screen reader makes it, through AT-SPI's action interface.
#
#   wayland_end_to_end.sh PROGRAM APP_ID ARTIFACTS
#
# 1. In a directory where nothing can be created: three warning boxes, one
#    after another, each an alert with its text and its OK button, a framed
#    window of its own whose parent is the dialog; afterwards three disabled
#    buttons.
# 2. In an empty directory: the three files appear, the status line's change
#    is announced, pressing Trumpet plays Trumpet.Wav to the sound server
#    byte for byte. Its windows carry the desktop entry's name as app id.
# 3. With the keyboard, on weston's X11 backend, whose keyboard is the X
#    server's: where nothing can be created, Return dismisses each warning
#    box; then the dialog has the keyboard again, and Alt+F4 ends the
#    program with status 0.
# 4. There, at scale 2, active, with Oboe focused: the picture of the dialog
#    the README shows (timbrola-wayland.png).
# Screenshots of the dialog on Wayland are left in ARTIFACTS.
set -euo pipefail

program="$(realpath "$1")"
app_id="$2"
artifacts="$3"
mkdir -p "$artifacts"
here="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=wayland_session.sh
source "$here/wayland_session.sh"

start_wayland
start_accessibility_bus
start_sound_server
start_recorder
unset DISPLAY QT_QPA_PLATFORM SDL_AUDIODRIVER

program_pid=""
# Starts the program in directory $1 (already its working directory when $2 is "gone"); the Wayland
# requests it makes are logged.
start_program() {
  local run="cd '$1' && exec '$program'"
  [ "${2:-}" != gone ] || run="cd '$1' && rmdir '$1' && exec '$program'"
  # In a sanitised build: Qt's Wayland plugins keep memory for the process's life, and only the full
  # unwinder sees through them to the libraries the leak suppressions name.
  env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WAYLAND_DEBUG=client ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
    bash -c "$run" >"$work/program.log" 2>&1 </dev/null &
  program_pid=$!
  started+=($program_pid)
}

# Runs the screen reader client; the program starts once it listens.
read_with_screen_reader() {
  coproc reader { /usr/bin/python3 "$here/screen_reader.py" "$@" 2>&1; }
  local line
  read -r line <&"${reader[0]}" || fail "the screen reader client did not start"
  [ "$line" = listening ] || fail "screen reader: $line"
}
reader_result() {
  local output status=0
  output="$(cat <&"${reader[0]}")"
  wait "$reader_PID" || status=$?
  echo "$output"
  [ "$status" -eq 0 ] || fail "as a screen reader reads it (program log: $(grep -v '^\[' "$work/program.log" | tail -5))"
}

still_running() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(grep -v '^\[' "$work/program.log" | tail -5)"
}
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}

# The program's windows: NUMBER PARENT CONTENT_HEIGHT WINDOW_HEIGHT APP_ID, one line each.
windows() { /usr/bin/python3 "$here/wayland_windows.py" <"$work/program.log"; }

# ------------------------------------------------------------------ 1: nothing can be made

mkdir "$work/gone"
read_with_screen_reader warnings Trumpet.Wav Oboe.Wav Clarinet.Wav
start_program "$work/gone" gone
reader_result
still_running

windows >"$work/windows"
[ "$(wc -l <"$work/windows")" -eq 4 ] || fail "expected the dialog and three boxes: $(cat "$work/windows")"
while read -r number parent content height app; do
  [ "$number" -eq 1 ] && continue
  [ "$parent" -eq 1 ] || fail "box $number is not the dialog's child: $(cat "$work/windows")"
  # A frame: the window (with its title bar) is taller than the box's content.
  [ "$content" != - ] && [ "$height" != - ] && [ "$height" -ge $((content + 15)) ] ||
    fail "box $number has no title bar: content height $content, window height $height"
done <"$work/windows"
stop_program

# ------------------------------------------------------------------ 2: first run

mkdir "$work/run"
read_with_screen_reader ready
start_program "$work/run"
reader_result
samples_hex="$(tail -c +45 "$work/run/Trumpet.Wav" | od -An -v -tx1 | tr -d ' \n')"
heard() { od -An -v -tx1 "$work/capture.raw" | tr -d ' \n' | grep -qF "$samples_hex"; }
wait_for 20 heard || fail "the sound server never received Trumpet.Wav's samples"
still_running
[ -z "$(windows | awk -v id="$app_id" '$5 != id')" ] || fail "a window's app id is not $app_id: $(windows)"
# weston-screenshooter writes the output's picture into its working directory.
mkdir "$work/shots"
(cd "$work/shots" && weston-screenshooter) || fail "no screenshot"
mv "$work"/shots/wayland-screenshot-*.png "$artifacts/wayland-ready.png"
echo "screenshot: $artifacts/wayland-ready.png"
stop_program

# ------------------------------------------------------------------ 3: the keyboard

# No window manager: it would take Alt+F4 for itself, closing weston's window.
start_x_server
# At scale 2, and photographable (--debug), for the picture of step 4.
start_weston x11 timbrola-wayland-x11 --debug --scale=2
x_display="$DISPLAY"
unset DISPLAY
export WAYLAND_DISPLAY=timbrola-wayland-x11
mkdir "$work/gone-again"
start_program "$work/gone-again" gone
# Each window the keyboard enters, by its surface, in turn: the dialog, then each box.
keyboard_focus() { grep -o 'wl_keyboard@[0-9]*\.enter([0-9]*, wl_surface@[0-9]*' "$work/program.log" | sed 's/.*wl_surface@//'; }
entered() { [ "$(keyboard_focus | wc -l)" -ge "$1" ]; }
for box in 1 2 3; do
  wait_for 20 entered $((box + 1)) || fail "warning box $box never had the keyboard: $(keyboard_focus | tr '\n' ' ')"
  DISPLAY="$x_display" xdotool key Return
done
dialog_has_keyboard() { entered 5 && [ "$(keyboard_focus | tail -n1)" = "$(keyboard_focus | head -n1)" ]; }
wait_for 20 dialog_has_keyboard || fail "after the last box the dialog did not get the keyboard back: $(keyboard_focus | tr '\n' ' ')"
DISPLAY="$x_display" xdotool key alt+F4
wait_for 15 process_gone "$program_pid" || fail "Alt+F4 did not end the program"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with $status: $(grep -v "^\[" "$work/program.log" | tail -20)"

# ------------------------------------------------------------------ 4: the picture

# The dialog as the README shows it, on the compositor with a keyboard, so that its title bar is active: at scale 2,
# the focus moved to Oboe with Tab. It is cut from the output's picture by the face colour its frame and inside share.
start_program "$work/run"
wait_for 20 entered 1 || fail "the dialog never had the keyboard: $(grep -v '^\[' "$work/program.log" | tail -5)"
DISPLAY="$x_display" xdotool key Tab
oboe_focused() {
  rm -f "$work"/shots/*.png
  (cd "$work/shots" && weston-screenshooter) || return 1
  mv "$work"/shots/wayland-screenshot-*.png "$work/output.png"
  dialog="$(convert_image "$work/output.png" -fill black +opaque 'srgb(239,239,239)' -format '%@' info:)"
  local width height left top
  IFS='x+' read -r width height left top <<<"$dialog"
  # The column through the dialog's middle crosses its caption and Oboe, and nothing else drawn in colour.
  shows_focus_ring "$work/output.png" "1x${height}+$((left + width / 2))+${top}"
}
wait_for 20 oboe_focused || fail "Tab did not show the focus on Oboe"
convert_image "$work/output.png" -crop "$dialog" +repage "$artifacts/timbrola-wayland.png"
echo "screenshot: $artifacts/timbrola-wayland.png"
stop_program

kill -INT "$recorder"
echo "Wayland end to end: passed"
