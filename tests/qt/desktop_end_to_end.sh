#!/usr/bin/env bash
# Timbrola on a real desktop: an X server (Xvfb) with a window manager
# (openbox) and a sound server (PulseAudio with a null sink recorded from
# its monitor), all started here and stopped again.
#
#   desktop_end_to_end.sh PROGRAM ARTIFACTS
#
# 1. In a directory where nothing can be created: three warning boxes, one
#    after another; afterwards three disabled buttons.
# 2. In an empty directory: the three files appear; the window shows its
#    caption, three enabled buttons and a blank status line; a real click on
#    "Trumpet" plays Trumpet.Wav to the sound server byte for byte; Escape
#    does nothing (Tab and Space after it play Oboe); minimise and restore
#    through the window manager; closing
#    through the window manager ends the program with status 0.
# 3. Again in that directory: nothing is rewritten, no image plugin of Qt's
#    is loaded; Alt+F4 closes.
# 4. At scale 2, active, with Oboe focused: the picture of the dialog the
#    README shows (timbrola-x11.png).
# Screenshots are left in ARTIFACTS for a developer to look at.
set -euo pipefail

program="$(realpath "$1")"
artifacts="$2"
mkdir -p "$artifacts"
# shellcheck source=desktop_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"

# ------------------------------------------------------------------ servers

start_x_desktop
start_sound_server
start_recorder

unset QT_QPA_PLATFORM WAYLAND_DISPLAY SDL_AUDIODRIVER

# ------------------------------------------------------------------ the window

program_pid=""
window=""

# Starts the program in directory $1 (already its working directory when $2 is "gone").
start_program() {
  if [ "${2:-}" = gone ]; then
    (cd "$1" && rmdir "$1" && exec "$program") >"$work/program.log" 2>&1 </dev/null &
  else
    (cd "$1" && exec "$program") >"$work/program.log" 2>&1 </dev/null &
  fi
  program_pid=$!
  started+=($program_pid)
}

# The visible windows captioned "Timbrola": the dialog and any message box.
timbrola_windows() {
  xdotool search --onlyvisible --name '^Timbrola$' 2>/dev/null || true
}

count_windows() { [ "$(timbrola_windows | wc -l)" -eq "$1" ]; }
box_gone() { ! grep -qx "$box" <<<"$(timbrola_windows)"; }

# The dialog: of the windows with the caption, the one that is no transient.
find_dialog() {
  local id
  for id in $(timbrola_windows); do
    if ! xprop -id "$id" WM_TRANSIENT_FOR | grep -q 'window id'; then
      window="$id"
      return 0
    fi
  done
  return 1
}

# The message box: the window with the caption that is a transient.
find_box() {
  local id
  for id in $(timbrola_windows); do
    if xprop -id "$id" WM_TRANSIENT_FOR | grep -q 'window id'; then
      box="$id"
      return 0
    fi
  done
  return 1
}

# Sets left, top, width, height: the client area on the screen.
measure() {
  local info
  info="$(xwininfo -id "$window")"
  left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  width=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
  height=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
}

# A rectangle given in dialog units (the window is 176 x 48 of them) as an
# ImageMagick geometry on the screen, shrunk by $5 pixels on every side.
units_geometry() {
  local x=$(($1 * width / 176 + left + $5)) y=$(($2 * height / 48 + top + $5))
  local w=$(($3 * width / 176 - 2 * $5)) h=$(($4 * height / 48 - 2 * $5))
  echo "${w}x${h}+${x}+${y}"
}

screenshot() { import -window root "$work/screen.png"; }

# The darkest grey (0 black .. 100 white) in a region of the last screenshot.
darkest() { convert_image "$work/screen.png" -crop "$1" +repage -colorspace Gray -format '%[fx:round(100*minima)]\n' info:; }
# The number of colours in a region of the last screenshot.
colours() { convert_image "$work/screen.png" -crop "$1" +repage -format '%k' info:; }

# Saves the window with its frame from the last screenshot.
save_window_picture() {
  local extents l r t b
  extents="$(xprop -id "$window" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')"
  IFS=, read -r l r t b <<<"${extents:-0,0,0,0}"
  convert_image "$work/screen.png" -crop "$((width + l + r))x$((height + t + b))+$((left - l))+$((top - t))" +repage "$1"
  echo "screenshot: $1"
}

button_units=("8 8 48 16" "64 8 48 16" "120 8 48 16")  # Trumpet, Oboe, Clarinet
status_units="8 32 100 8"

# The darkest grey of each button's inside (its label), one line each.
button_darkness() {
  local units
  for units in "${button_units[@]}"; do
    # shellcheck disable=SC2086
    darkest "$(units_geometry $units 3)"
  done
}

status_blank() {
  screenshot
  # shellcheck disable=SC2086
  [ "$(colours "$(units_geometry $status_units 0)")" -eq 1 ]
}

wait_for_exit() {
  wait_for 15 process_gone "$program_pid" || fail "the program did not end: $(cat "$work/program.log")"
  local status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program exited with $status: $(cat "$work/program.log")"
}

# ------------------------------------------------------------------ 1: nothing can be made

mkdir "$work/gone"
start_program "$work/gone" gone
for name in Trumpet Oboe Clarinet; do
  wait_for 20 count_windows 2 || fail "no warning box for $name"
  find_box || fail "the warning for $name is no transient of the dialog"
  if [ "$name" = Trumpet ]; then
    screenshot
    cp "$work/screen.png" "$artifacts/desktop-warning.png"
    echo "screenshot: $artifacts/desktop-warning.png"
  fi
  focus_window "$box"
  xdotool key Return
  # The next box may come before a poll sees the dialog alone: wait for this box to go.
  wait_for 20 box_gone || fail "the warning box for $name stayed"
done
find_dialog || fail "no dialog after the warnings"
measure
wait_for 20 status_blank || fail "the status line did not clear after the warnings"
mapfile -t disabled < <(button_darkness)
save_window_picture "$artifacts/desktop-disabled.png"
wmctrl -i -c "$window"
wait_for_exit

# ------------------------------------------------------------------ 2: first run

mkdir "$work/run"
start_program "$work/run"
wait_for 20 find_dialog || fail "no Timbrola window: $(cat "$work/program.log")"
files_made() { [ -f "$work/run/Trumpet.Wav" ] && [ -f "$work/run/Oboe.Wav" ] && [ -f "$work/run/Clarinet.Wav" ]; }
wait_for 20 files_made || fail "the three files were not made"
measure
wait_for 20 status_blank || fail "the status line still shows text"
save_window_picture "$artifacts/desktop-ready.png"

xprop -id "$window" _NET_WM_NAME | grep -q '"Timbrola"$' || fail "caption is not Timbrola"
# The desktop finds the window's entry by its class, and the window shows the icon.
xprop -id "$window" WM_CLASS | grep -qF ", \"$TIMBROLA_APP_ID\"" || fail "class is not $TIMBROLA_APP_ID: $(xprop -id "$window" WM_CLASS)"
# Not grep -q: it would stop reading the icon's long dump, and xprop's SIGPIPE fails the pipeline.
xprop -id "$window" _NET_WM_ICON | grep "Icon (" >/dev/null || fail "the window has no icon: $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
actions="$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)"
grep -q _NET_WM_ACTION_MINIMIZE <<<"$actions" || fail "no minimise: $actions"
grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "no close: $actions"
! grep -qE '_NET_WM_ACTION_(MAXIMIZE|RESIZE)' <<<"$actions" || fail "maximise or resize offered: $actions"
mapfile -t enabled < <(button_darkness)
echo "darkest grey of the button labels (0 black, 100 white): disabled ${disabled[*]}, enabled ${enabled[*]}"
for i in 0 1 2; do
  # Labels in the enabled colour are near black; disabled ones grey.
  [ "${enabled[i]}" -le 30 ] || fail "button $i label is not drawn enabled (darkest ${enabled[i]})"
  [ "${disabled[i]}" -ge $((enabled[i] + 25)) ] ||
    fail "button $i: disabled ${disabled[i]} vs enabled ${enabled[i]} not told apart"
done

# A real pointer click on Trumpet.
read -r x y < <(echo "$((left + 32 * width / 176)) $((top + 16 * height / 48))")
xdotool mousemove "$x" "$y" click 1

# How many times the sound server received every sample of a file, in order.
times_heard() {
  local hex
  hex="$(tail -c +45 "$1" | od -An -v -tx1 | tr -d ' \n')"
  od -An -v -tx1 "$work/capture.raw" | tr -d ' \n' | grep -oF "$hex" | wc -l
}
heard() { [ "$(times_heard "$1")" -ge "${2:-1}" ]; }
wait_for 20 heard "$work/run/Trumpet.Wav" || fail "the sound server never received Trumpet.Wav's samples"

# Escape: nothing happens. Keys are handled in turn, so once Tab and Space have played Oboe, Escape has been handled.
focus_window "$window"
xdotool key Escape Tab space
wait_for 20 heard "$work/run/Oboe.Wav" || fail "Tab and Space after Escape did not play Oboe"
kill -0 "$program_pid" 2>/dev/null || fail "Escape ended the program"
count_windows 1 || fail "Escape changed the windows"

# Minimise and restore through the window manager; the minimise must stay. A Space sent to the minimised window
# plays Oboe again once the program has handled the minimise, which came before it.
xdotool windowminimize --sync "$window"
xdotool key --window "$window" space
wait_for 20 heard "$work/run/Oboe.Wav" 2 || fail "the minimised window did not take a Space"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN || fail "the window did not stay minimised"
wmctrl -i -a "$window"
wait_for 10 count_windows 1 || fail "the window was not restored"

wmctrl -i -c "$window"
wait_for_exit

# ------------------------------------------------------------------ 3: second run

before="$(stat -c '%n %Y %s' "$work/run"/*.Wav)"
start_program "$work/run"
wait_for 20 find_dialog || fail "no Timbrola window on the second run"
measure
wait_for 20 status_blank || fail "the second run did not get ready"
[ "$(stat -c '%n %Y %s' "$work/run"/*.Wav)" = "$before" ] || fail "the second run rewrote a file"
# Its icon is built in as pixels: no picture is decoded, so none of Qt's image plugins is loaded.
plugins="$(grep -o '[^ ]*/imageformats/[^ ]*' "/proc/$program_pid/maps" | sort -u || true)"
[ -z "$plugins" ] || fail "image plugins loaded: $plugins"
focus_window "$window"
xdotool key alt+F4
wait_for_exit

# ------------------------------------------------------------------ 4: the picture

# The dialog as the README shows it: at scale 2, its window active, the focus moved to Oboe with Tab.
QT_SCALE_FACTOR=2 start_program "$work/run"
wait_for 20 find_dialog || fail "no Timbrola window at scale 2: $(cat "$work/program.log")"
measure
focus_window "$window"
xdotool key Tab
# The column through the dialog's middle crosses Oboe and nothing else that is drawn in colour.
oboe_focused() {
  screenshot
  shows_focus_ring "$work/screen.png" "1x${height}+$((left + width / 2))+${top}"
}
wait_for 20 oboe_focused || fail "Tab did not show the focus on Oboe"
save_window_picture "$artifacts/timbrola-x11.png"
focus_window "$window"
xdotool key alt+F4
wait_for_exit

kill -INT "$recorder"
echo "desktop end to end: passed"
