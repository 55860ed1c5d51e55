#!/usr/bin/env bash
# The Debian package built from the tree (cpack -G DEB) installs with apt
# into a fresh minimal Debian 12 root, pulling in what it needs and nothing
# by hand, and the installed program starts there without a display: with
# no terminal it says so in one line (status 1), in a terminal (tmux) it
# shows the dialog and makes the three files, and F10 ends it with 0. A
# missing run-time dependency fails to load the program at all.
#
#   debian_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

# Making and entering a root file system (chroot, bind mounts) needs root.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing the package into a fresh Debian root needs root"
  exit 77
fi

source_dir="$1"
build="$(realpath "$2")"
work="$(mktemp -d "${TMPDIR:-/tmp}/timbrola-deb-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
package="$(ls "$work"/package/timbrola_*.deb)"
depends="$(dpkg-deb --field "$package" Depends)"
echo "Depends: $depends"
# Found from the program's links (dpkg-shlibdeps), and the plugin no link names.
for needed in libqt6widgets6 libsdl2-2.0-0 libsndfile1 libcanberra0 libncursesw6 qt6-wayland; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed"
done

# Run in the root as the user "tester", in an empty folder of theirs.
cat >"$work/installed-program.sh" <<'INSIDE'
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ "$SECONDS" -lt "$deadline" ] || return 1; sleep 0.05; done
}
mkdir -p "$HOME/run" && cd "$HOME/run"
[ "$(command -v timbrola)" = /usr/bin/timbrola ] || fail "timbrola is not on PATH"
timbrola --version | grep -q '^timbrola ' || fail "--version"
[ -z "$(ls -A)" ] || fail "--version wrote files"

status=0
timbrola </dev/null >"$HOME/out" 2>"$HOME/err" || status=$?
[ "$status" -eq 1 ] || fail "without a display and a terminal: status $status: $(cat "$HOME/err")"
[ "$(wc -l <"$HOME/err")" -eq 1 ] || fail "not one line: $(cat "$HOME/err")"
echo "no display, no terminal: $(cat "$HOME/err")"

tmux -S "$HOME/tmux" -f /dev/null new-session -d -s t -x 60 -y 12 "timbrola; echo \"status \$?\" >$HOME/status"
shows() { tmux -S "$HOME/tmux" capture-pane -p -t t 2>/dev/null | grep -q "$1"; }
files_made() { [ -f Trumpet.Wav ] && [ -f Oboe.Wav ] && [ -f Clarinet.Wav ]; }
wait_for 60 shows Clarinet || fail "no dialog in the terminal"
wait_for 60 files_made || fail "the three files were not made"
wait_for 60 eval '! shows "Preparing Data"' || fail "the dialog did not get ready"
tmux -S "$HOME/tmux" capture-pane -p -t t
tmux -S "$HOME/tmux" send-keys -t t F10
wait_for 30 test -s "$HOME/status" || fail "F10 did not end the program"
[ "$(cat "$HOME/status")" = "status 0" ] || fail "the program ended with $(cat "$HOME/status")"
echo "installed program: passed"
INSIDE

"$source_dir/scripts/fresh-debian" --add "$package" --add "$work/installed-program.sh" \
  --setup "export DEBIAN_FRONTEND=noninteractive; apt-get update -q >/dev/null && cd /add && apt-get install -y -q --no-install-recommends ./timbrola_*.deb tmux >/dev/null" \
  --user -- bash /add/installed-program.sh
