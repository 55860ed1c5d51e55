# Beside the desktop of desktop_session.sh, for bash scripts that source
# this file: a Wayland compositor without a screen (weston's headless
# backend, drawing with pixman so that it can be photographed) and a
# screen reader's buses (a private session bus with the accessibility bus
# on it). Everything started here is stopped by pid when the script exits.
# shellcheck source=../qt/desktop_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../qt/desktop_session.sh"

# weston with backend $1 (headless, x11) on the socket $2 in $XDG_RUNTIME_DIR, further arguments its own.
start_weston() {
  local backend="$1" socket="$2"
  shift 2
  weston --backend="$backend-backend.so" --use-pixman --width=640 --height=400 --socket="$socket" \
    --idle-time=0 --no-config "$@" >"$work/weston-$backend.log" 2>&1 &
  local weston=$!
  started+=($weston)
  listening() {
    process_gone "$weston" && fail "weston ($backend) ended: $(cat "$work/weston-$backend.log")"
    test -S "$XDG_RUNTIME_DIR/$socket"
  }
  wait_for 20 listening || fail "weston ($backend) did not start: $(cat "$work/weston-$backend.log")"
}

# The headless weston; exports WAYLAND_DISPLAY. --debug lets weston-screenshooter photograph the output.
start_wayland() {
  start_weston headless timbrola-wayland --debug
  export WAYLAND_DISPLAY=timbrola-wayland
}

# A session bus and the accessibility bus; exports DBUS_SESSION_BUS_ADDRESS.
start_accessibility_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
  started+=($!)
  wait_for 20 test -s "$work/bus" || fail "no session bus: $(cat "$work/dbus.log")"
  DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"
  export DBUS_SESSION_BUS_ADDRESS
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
  started+=($!)
  accessibility_bus_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
  wait_for 20 accessibility_bus_up || fail "the accessibility bus did not start: $(cat "$work/at-spi.log")"
}
