#!/usr/bin/env bash
# Runs a command on a desktop of its own (Xvfb with openbox, DISPLAY set)
# and exits with the command's status; the desktop is stopped afterwards.
#
#   with_desktop.sh COMMAND [ARGUMENT...]
set -euo pipefail
# shellcheck source=desktop_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop_session.sh"
start_x_desktop
status=0
"$@" || status=$?
exit "$status"
