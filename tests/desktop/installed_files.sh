#!/usr/bin/env bash
# `cmake --install` of a build puts what a desktop needs where it looks:
# the program, a desktop entry that desktop-file-validate passes, the icon
# (scalable and each PNG size at its size) in the hicolor theme under the
# entry's Icon name, AppStream metainfo that appstreamcli passes and that
# launches the entry, and a man page that renders without a warning; the
# entry's name is the window class the program gives its windows. With
# --strip the program and its modules keep no symbols, and the files of
# install_manifest.txt are all that was installed.
#
#   installed_files.sh BUILD_DIR APP_ID
set -euo pipefail

build="$1"
id="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/timbrola-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$work/root" cmake --install "$build" --prefix /usr --strip >"$work/install.log" || fail "install: $(cat "$work/install.log")"
root="$work/root/usr"

# --strip leaves the program and its modules without symbols or debugging sections, as the package has them.
for file in "$root/bin/timbrola" "$root"/lib*/timbrola/*.so; do
  [ -f "$file" ] || fail "not installed: $file"
  sections="$(readelf -S -W "$file" | { grep -oE '\.(symtab|debug_[a-z]+)' || true; } | sort -u | tr '\n' ' ')"
  [ -z "$sections" ] || fail "$file keeps $sections after --strip"
done

[ -x "$root/bin/timbrola" ] || fail "no program in bin"
[ "$(cd "$work" && "$root/bin/timbrola" --version)" = "timbrola $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/share/metainfo/$id.metainfo.xml")" ] ||
  fail "the program's version is not the metainfo's release"

entry="$root/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
said="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate has remarks: $said"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = timbrola ] || fail "Exec is $(key Exec)"
[ "$(key StartupWMClass)" = "$id" ] || fail "StartupWMClass is $(key StartupWMClass)"
icon="$(key Icon)"
[ "$icon" = "$id" ] || fail "Icon is $icon"

theme="$root/share/icons/hicolor"
grep -q '<svg' "$theme/scalable/apps/$icon.svg" || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256; do
  picture="$theme/${size}x${size}/apps/$icon.png"
  [ -f "$picture" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$picture")" = "${size}x${size}" ] || fail "$picture is $(identify -format '%wx%h' "$picture")"
done

metainfo="$root/share/metainfo/$id.metainfo.xml"
said="$(appstreamcli validate --no-net --explain "$metainfo" 2>&1)" || fail "appstreamcli validate: $said"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry"

page="$root/share/man/man1/timbrola.1.gz"
[ -f "$page" ] || fail "no man page"
said="$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)"
[ -z "$said" ] || fail "the man page has warnings: $said"
zcat "$page" | groff -man -Tascii -P-cbou 2>/dev/null | grep -q -- '--version' || fail "the man page does not list --version"

# The manifest lists every file installed (without DESTDIR): removing them leaves only folders.
sed "s|^|$work/root|" "$build/install_manifest.txt" | xargs rm -- || fail "the files of install_manifest.txt could not be removed"
left="$(find "$work/root" ! -type d)"
[ -z "$left" ] || fail "removing the files of install_manifest.txt left $left"
echo "installed files: passed"
