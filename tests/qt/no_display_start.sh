#!/usr/bin/env bash
# Started where no display can be opened and standard input and output are
# no terminal, the program neither aborts nor waits: it says so in one line
# on standard error and exits with status 1, whether or not a Qt platform was
# asked for.
#
#   no_display_start.sh PROGRAM
set -euo pipefail

program="$(realpath "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/timbrola-nodisplay-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -m700 "$work/xdg" "$work/run"

# An X display number nobody serves.
number=471
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

cases=(
  "nothing set|"
  "a dead X display|DISPLAY=:$number"
  "xcb asked for, dead X display|QT_QPA_PLATFORM=xcb DISPLAY=:$number"
  "wayland asked for, no compositor|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-timbrola-none"
)
for entry in "${cases[@]}"; do
  what="${entry%%|*}"
  read -r -a settings <<<"${entry#*|}"
  status=0
  (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/xdg" "${settings[@]}" \
    timeout 20 "$program" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$status" -eq 1 ] || { echo "FAIL ($what): exit status $status; stderr: $(cat "$work/err")" >&2; exit 1; }
  [ ! -s "$work/out" ] || { echo "FAIL ($what): wrote to standard output" >&2; exit 1; }
  [ "$(wc -l <"$work/err")" -eq 1 ] || { echo "FAIL ($what): not one line: $(cat "$work/err")" >&2; exit 1; }
  [ -z "$(ls -A "$work/run")" ] || { echo "FAIL ($what): wrote files" >&2; exit 1; }
  echo "$what: $(cat "$work/err")"
done
echo "no display: passed"
