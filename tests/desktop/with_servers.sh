#!/usr/bin/env bash
# Runs a command with an X server (DISPLAY) and a Wayland compositor
# (WAYLAND_DISPLAY) both up, and exits with the command's status.
#
#   with_servers.sh COMMAND [ARGUMENT...]
set -euo pipefail
# shellcheck source=wayland_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_session.sh"
start_x_desktop
start_wayland
status=0
"$@" || status=$?
exit "$status"
