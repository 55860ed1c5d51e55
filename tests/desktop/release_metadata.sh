#!/usr/bin/env bash
# What the program says about itself where a user or a software centre reads
# it: the AppStream metainfo passes appstreamcli with not even a pedantic
# hint, and with no network at all, so it names no host to reach; the
# licence file and the metainfo both say MIT; the man page lists every option
# the usage text does, and the man page and the README name the same keys.
#
#   release_metadata.sh SOURCE_DIR METAINFO PROGRAM
#
# The offline run needs a network namespace (root, or unprivileged user
# namespaces): without one it is skipped (status 77) once the rest passed.
set -euo pipefail

source_dir="$1"
metainfo="$2"
program="$3"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

passed="✔ Validation was successful."
said="$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1)" || fail "appstreamcli validate: $said"
[ "$said" = "$passed" ] || fail "appstreamcli has remarks: $said"

head -n1 "$source_dir/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT licence: $(head -n1 "$source_dir/LICENSE")"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's project licence is not MIT"
grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "the metainfo's own licence is not CC0-1.0"

page="$(sed 's/@PROJECT_VERSION@/0/' "$source_dir/desktop/timbrola.1" | groff -man -Tascii -P-cbou 2>/dev/null)"
options="$("$program" --help | grep -oE '^  -[^ ]*( --[^ ]*)?' | tr -d ',')"
[ -n "$options" ] || fail "the usage text lists no option"
for option in $options; do
  grep -qE -- "(^| )$option([ ,]|$)" <<<"$page" || fail "the man page does not list $option"
done
readme="$(tr '\n' ' ' <"$source_dir/README.md")"
page_text="$(tr '\n' ' ' <<<"$page")"
for key in Tab Shift+Tab 'arrow keys' Space Enter Alt+F4 F9 F10 Ctrl+Q; do
  grep -qiF -- "$key" <<<"$page_text" || fail "the man page does not name $key"
  grep -qiF -- "$key" <<<"$readme" || fail "the README does not name $key"
done

# Offline: appstreamcli allowed to use the network, in a namespace that has none.
if unshare --net true 2>/dev/null; then
  offline=(unshare --net)
elif unshare --user --map-root-user --net true 2>/dev/null; then
  offline=(unshare --user --map-root-user --net)
else
  echo "skipped: no network namespace can be made here to validate offline"
  exit 77
fi
said="$("${offline[@]}" appstreamcli validate --pedantic --explain "$metainfo" 2>&1)" || fail "offline, appstreamcli validate: $said"
[ "$said" = "$passed" ] || fail "offline, appstreamcli has remarks: $said"
echo "release metadata: passed"
