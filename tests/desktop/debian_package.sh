#!/usr/bin/env bash
# The Debian package, built as Debian builds it, in a fresh minimal Debian 12
# root that has only build-essential and the build dependencies
# (apt-get build-dep): dpkg-buildpackage -us -uc -b, run by a user who is not
# root and with no network, builds it with the tests a build chroot can run;
# built again from another folder at another time (a day later, under
# faketime) it is the same bytes, or diffoscope names the difference; it depends on the libraries its files link and on the
# plugin none names, and holds its modules in /usr/lib/timbrola with no
# shlibs or trigger; debian/copyright gives the tree LICENSE's MIT licence;
# lintian --pedantic finds nothing that is not overridden, in the .deb files
# or the .dsc; and its autopkgtest passes against the installed package
# (autopkgtest ... -- null).
#
#   debian_package.sh SOURCE_DIR           makes a fresh root (scripts/fresh-debian) and runs the next there
#   debian_package.sh --here SOURCE_DIR    in this Debian root, which it changes and whose user
#                                          "tester" builds: for a fresh root of scripts/fresh-debian
#
# With TIMBROLA_PACKAGE_CHECKED set (to the reason) it skips: scripts/first-use and .ci/run set it
# where scripts/test --fresh-debian checks the package.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "${1:-}" != --here ]; then
  [ -z "${TIMBROLA_PACKAGE_CHECKED:-}" ] || { echo "skipped: $TIMBROLA_PACKAGE_CHECKED"; exit 77; }
  # Making and entering a root file system (chroot, bind mounts) needs root.
  [ "$(id -u)" -eq 0 ] || { echo "skipped: building the package in a fresh Debian root needs root"; exit 77; }
  source_dir="$(realpath "$1")"
  exec "$source_dir/scripts/fresh-debian" -- bash /src/tests/desktop/debian_package.sh --here /src
fi

source_dir="$(realpath "$2")"
[ "$(id -u)" -eq 0 ] || fail "--here installs packages: run it as root"
work="$(mktemp -d /var/tmp/timbrola-package-XXXXXX)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
[ "$jobs" -le 6 ] || jobs=6
version="$(sed -n '1s/^timbrola (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")"

echo "== build dependencies"
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends build-essential >/dev/null
(cd "$source_dir" && apt-get build-dep -y -q --no-install-recommends ./ >/dev/null)

# The files of the tree, without build folders, in the folder $1.
copy_tree() {
  mkdir -p "$1"
  tar -C "$source_dir" --exclude='./build' --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -C "$1" -xf -
}

echo "== dpkg-source -b"
copy_tree "$work/source/timbrola-$version"
(cd "$work/source/timbrola-$version" && dpkg-source -b . >/dev/null)

# One build in a folder of its own, as a build daemon makes it: by a user who is not root (the
# root's "tester"), with no network; $2 may be a time for faketime.
build() {
  local folder="$work/$1" log="$work/$1.log"
  copy_tree "$folder/timbrola-$version"
  chown -R tester:tester "$folder"
  echo "== dpkg-buildpackage -us -uc -b in $folder${2:+ at $2}, as tester, offline"
  (cd "$folder/timbrola-$version" &&
    unshare --net runuser -u tester -- env -i HOME=/home/tester PATH="$PATH" LANG=C.UTF-8 \
      DEB_BUILD_OPTIONS="parallel=$jobs" ${2:+faketime "$2"} dpkg-buildpackage -us -uc -b >"$log" 2>&1) ||
    { tail -n 80 "$log"; fail "dpkg-buildpackage in $folder"; }
  grep -E 'tests passed, 0 tests failed out of [1-9]' "$log" || { tail -n 40 "$log"; fail "dh_auto_test ran no tests"; }
}
build first
apt-get install -y -q --no-install-recommends faketime >/dev/null
build second/elsewhere "+1 day"

echo "== the same bytes"
differ=0
for deb in "$work"/first/*.deb; do
  name="$(basename "$deb")"
  echo "$name: $(sha256sum <"$deb" | cut -c1-16)"
  cmp -s "$deb" "$work/second/elsewhere/$name" || differ=1
done
if [ "$differ" -ne 0 ]; then
  apt-get install -y -q --no-install-recommends diffoscope-minimal >/dev/null
  for deb in "$work"/first/*.deb; do
    diffoscope --text - "$deb" "$work/second/elsewhere/$(basename "$deb")" || true
  done
  fail "the two builds differ"
fi

package="$work/first/timbrola_${version}_$(dpkg --print-architecture).deb"
depends="$(dpkg-deb --field "$package" Depends)"
echo "Depends: $depends"
# Found from the files' links (dpkg-shlibdeps), and the plugin no link names.
for needed in libqt6widgets6 libsdl2-2.0-0 libsndfile1 libcanberra0 libncursesw6 libpulse0 qt6-wayland; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed"
done

# The modules are the program's own, in /usr/lib/timbrola: no shlibs file offers them to other
# packages and no trigger runs ldconfig for them; nothing else needs a maintainer script.
control_files="$(dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -v '/$' | sort | tr '\n' ' ')"
[ "$control_files" = "./control ./md5sums " ] || fail "the package's control files are $control_files"
contents="$(dpkg-deb --contents "$package")"
grep -q ' ./usr/lib/timbrola/libtimbrola-sound.so$' <<<"$contents" || fail "no sound module in /usr/lib/timbrola"

echo "== the licence"
# debian/copyright says MIT for the whole tree, in LICENSE's words and with its holder; lintian
# compares the metainfo's licences with it.
words() { tr -s ' \n' '  ' | sed 's/^ //;s/ $//'; }
stanza() { awk -v first="$1" 'BEGIN { RS = "" } index($0, first "\n") == 1 { print }' "$source_dir/debian/copyright"; }
tree="$(stanza 'Files: *')"
grep -qx 'License: MIT' <<<"$tree" || fail "debian/copyright does not give the tree the MIT licence"
holder="$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")"
grep -qxF "Copyright: $holder" <<<"$tree" || fail "debian/copyright does not name LICENSE's holder, $holder"
[ "$(stanza 'License: MIT' | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//' | words)" = "$(tail -n +4 "$source_dir/LICENSE" | words)" ] ||
  fail "debian/copyright's MIT text is not LICENSE's"

echo "== lintian"
apt-get install -y -q --no-install-recommends lintian >/dev/null
said="$(lintian --pedantic -I "$work"/first/*.deb "$work/source/timbrola_$version.dsc" 2>&1 |
  grep -v '^running with root privileges' || true)"
[ -z "$said" ] || fail "lintian: $said"
echo "lintian: nothing"

echo "== autopkgtest"
apt-get install -y -q --no-install-recommends autopkgtest >/dev/null
autopkgtest --output-dir "$work/autopkgtest" "$work"/first/*.deb "$source_dir/" -- null >"$work/autopkgtest.log" 2>&1 ||
  { tail -n 80 "$work/autopkgtest.log"; fail "autopkgtest"; }
cat "$work/autopkgtest/summary"
echo "the package: passed"
