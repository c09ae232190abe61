#!/usr/bin/env bash
# Builds the Debian package from a build folder whose programs are built, and checks with dpkg-deb -c
# that it holds every file it must: the programs in /usr/lib/orvane-connect, orvanecli on PATH, the
# desktop entry, the icon, the polkit action, the libraries of this build, and the nautilus module and
# the uninstaller with its helper when this build has them. Prints the package's path.
# Usage: scripts/check-package.sh [--contents-only] BUILD_DIR [OUTPUT_DIR]
# --contents-only (the test tree's check): the package is made only to be listed and unpacked here, so
# it is left uncompressed and its Depends field is not computed from the programs' libraries
# (dpkg-shlibdeps reads every symbol of every program and library: over ten minutes for a sanitizer
# tree); every check below still runs, and the package is removed after them (it prints no path).
# scripts/package.sh makes the real package, compressed and with its computed dependencies.
set -euo pipefail
cpack_options=()
contents_only=no
if [ "${1:-}" = --contents-only ]; then
  cpack_options=(-D CPACK_DEBIAN_COMPRESSION_TYPE=none -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF)
  contents_only=yes
  shift
fi
dir=$(cd "$1" && pwd)
out=${2:-$dir/package}
mkdir -p "$out"
(cd "$dir" && cpack -G DEB "${cpack_options[@]}" -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
# CPack's copy of the installed tree is of no use once the package is made (gigabytes for a test tree).
rm -rf "$out/_CPack_Packages"
deb=$(ls -t "$out"/orvane-connect_*.deb | head -n 1)
listing=$(dpkg-deb -c "$deb")
status=0
expect() {  # expect PATH [MODE-PREFIX]: the listing holds ./PATH (as a file or link)
  if ! grep -qE " \./${1//./\\.}( -> .*)?$" <<<"$listing"; then
    echo "missing from $deb: /$1" >&2
    status=1
  fi
}
lib=usr/lib/orvane-connect
for program in OrvaneConnect OrvaneDriveFS orvanecli OrvaneLauncherHelper; do
  expect "$lib/$program"
done
expect usr/bin/orvanecli
expect usr/share/applications/com.orvane.OrvaneConnect.desktop
expect usr/share/icons/hicolor/scalable/apps/com.orvane.OrvaneConnect.svg
expect usr/share/polkit-1/actions/com.orvane.OrvaneConnect.policy
# Unpacked, every program finds each library in the package or the system, none in the build folder.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in OrvaneConnect OrvaneDriveFS orvanecli OrvaneLauncherHelper; do
  libraries=$(env -u LD_LIBRARY_PATH ldd "$unpacked/$lib/$program" 2>&1 || true)
  if grep -q "not found" <<<"$libraries" || grep -qF "$dir/" <<<"$libraries"; then
    echo "/$lib/$program does not load from the package:" >&2
    grep -E "not found|$dir/" <<<"$libraries" >&2 || true
    status=1
  fi
done
# The nautilus module, under the name the build gives it, once, in the folder libnautilus-extension-4
# names as its extension folder.
module=$(find "$dir/FinderExtension" -maxdepth 1 -name 'OrvaneFinderSync.so' -type f 2>/dev/null | head -n 1)
if [ -n "$module" ]; then
  extension_dir=$(sed -n 's/^ORVANE_NAUTILUS_EXTENSION_DIR:PATH=//p' "$dir/CMakeCache.txt")
  expect "${extension_dir#/}/$(basename "$module")"
  copies=$(grep -c "/$(basename "$module")\$" <<<"$listing" || true)
  [ "$copies" = 1 ] || { echo "$deb holds the nautilus module $copies times" >&2; status=1; }
  # The application's activator finds the module where the package puts it: the test tree's activator test
  # run over the unpacked package.
  if [ -x "$dir/tests/App/OrvaneAppTests" ]; then
    ORVANE_UNPACKED_PACKAGE="$unpacked" "$dir/tests/App/OrvaneAppTests" \
      --gtest_filter=PluginActivator.FindsTheModuleWhereThePackageInstallsIt --gtest_brief=1 >&2 ||
      { echo "the application's activator does not find the packaged module" >&2; status=1; }
  fi
fi
for program in OrvaneUninstaller OrvaneUninstallHelper; do
  if find "$dir" -name "$program" -type f | grep -q .; then
    expect "$lib/$program"
  fi
done
# Everything belongs to root, and nothing is writable by others.
if awk '{print $2}' <<<"$listing" | grep -vq '^root/root$'; then
  echo "$deb holds files not owned by root" >&2
  status=1
fi
if awk '$1 !~ /^l/ {print $1}' <<<"$listing" | grep -q '^........w'; then
  echo "$deb holds files writable by others" >&2
  status=1
fi
dpkg-deb -f "$deb" Depends | grep -q fuse3 || { echo "$deb does not depend on fuse3" >&2; status=1; }
echo "$(basename "$deb"): $(( $(stat -c %s "$deb") / 1048576 )) MiB" >&2
if [ $contents_only = yes ]; then
  rm -f "$deb"
elif [ $status -eq 0 ]; then
  echo "$deb"
fi
exit $status
