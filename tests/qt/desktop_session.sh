# A desktop of the test's own, for bash scripts that source this file: an X
# server (Xvfb, display number of its own choosing), a window manager
# (openbox) and a sound server (tests/support/null-sink-server: PulseAudio
# with one null sink "cap" in the sound files' format). Every
# process started here is stopped by pid when the script exits, and the
# scratch folder $work is removed.

work="$(mktemp -d "${TMPDIR:-/tmp}/timbrola-desktop-XXXXXX")"
mkdir -m700 "$work/xdg"
mkdir -p "$work/home"
export XDG_RUNTIME_DIR="$work/xdg"

started=()  # our own children, stopped in reverse order
stop_desktop() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2>/dev/null || true
    wait "${started[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_desktop EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls a command for up to $1 seconds.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Xvfb alone; exports DISPLAY. An X server resets whenever its last client leaves and drops a client
# that connects meanwhile ("Can't open display"); the harness's short-lived clients (xwininfo, xprop)
# would often be that last one before the window manager is up, so this one never resets.
start_x_server() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  started+=($!)
  exec 3>&-
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# ImageMagick's own convert.
convert_image() {
  if [ -x /usr/bin/convert ]; then /usr/bin/convert "$@"; else convert "$@"; fi
}

# True when the region $2 (an ImageMagick geometry) of picture $1 holds the focus ring: a pixel in the
# highlight colour Qt's style draws it with, far bluer than any grey of a button, its label or the dialog.
shows_focus_ring() { [ "$(convert_image "$1" -crop "$2" +repage -fx 'b-r>0.25' -format '%[fx:maxima]' info:)" = 1 ]; }

# True once the process $1 has ended.
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Xvfb and openbox; exports DISPLAY.
start_x_desktop() {
  start_x_server
  # The home is fresh, but the font cache is the user's own: openbox then needn't scan every font at start.
  local cache="${XDG_CACHE_HOME:-$HOME/.cache}"
  HOME="$work/home" XDG_CACHE_HOME="$cache" openbox >"$work/openbox.log" 2>&1 &
  window_manager=$!
  started+=($window_manager)
  wait_for_window_manager
}

# openbox answers wmctrl before it manages windows, and a window mapped in between may get no frame or
# never show: wait until a probe window has been taken in (the manager sets WM_STATE on it), then close
# the probe. A map request that reaches openbox while it is still starting is lost, so the probe asks again.
wait_for_window_manager() {
  xmessage -name timbrola-probe -title timbrola-probe probe >"$work/probe.log" 2>&1 &
  local probe=$!
  started+=("$probe")
  managed() {
    local id
    process_gone "$window_manager" && fail "openbox ended: $(cat "$work/openbox.log")"
    process_gone "$probe" && fail "the window manager's probe window ended: $(cat "$work/probe.log")"
    id="$(xwininfo -name timbrola-probe 2>/dev/null | awk '/Window id:/ { print $4 }')"
    [ -n "$id" ] || return 1
    xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state' && return 0
    xdotool windowmap "$id" >/dev/null 2>&1 || true
    return 1
  }
  wait_for 60 managed || fail "openbox did not start: $(cat "$work/openbox.log" "$work/probe.log")"
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
  unset 'started[-1]'  # the window manager is the last one started again
}

# Activates window $1 and waits until it holds the keyboard focus, so that keys typed next reach it.
# `xdotool windowactivate --sync` waits only until openbox names the window active (_NET_ACTIVE_WINDOW),
# while a key goes wherever the X server's input focus is: it is that focus that is waited for.
focus_window() {
  focused() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    # Asked again only when openbox has not made it active (a request it got while busy elsewhere).
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] || xdotool windowactivate "$1" >/dev/null 2>&1 || true
    return 1
  }
  wait_for 20 focused "$1" || fail "window $1 never got the keyboard focus (it is on $(xdotool getwindowfocus))"
}

# PulseAudio on a private socket; exports PULSE_SERVER.
start_sound_server() {
  HOME="$work/home" bash "$(dirname "${BASH_SOURCE[0]}")/../support/null-sink-server" "$work" >"$work/pulse.log" 2>&1 &
  started+=($!)
  export PULSE_SERVER="unix:$work/native"
  wait_for 20 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(cat "$work/pulse.log")"
}

# Records what reaches the null sink to $work/capture.raw; sets recorder (stop it with SIGINT).
start_recorder() {
  parec --device=cap.monitor --format=u8 --rate=22050 --channels=1 --raw >"$work/capture.raw" &
  recorder=$!
  started+=($recorder)
}
