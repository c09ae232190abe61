#!/usr/bin/env bash
# Builds the Debian package from a build folder whose programs are built, and checks with dpkg-deb -c
# that it holds every file it must: the programs in /usr/lib/orvane-connect, orvanecli on PATH with its
# manual page, the desktop entry, the icon, the polkit action, the libraries of this build and the
# integrations script beside them, the Python module _fastclone, the copyright and changelog, and the
# nautilus module and the uninstaller with its helper when this build has them. Every ELF file it holds
# finds each of its libraries in the package or the system, as the installed layout resolves them. It has
# no maintainer scripts, and (for the real package) lintian reports no error. Prints the package's path.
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
# CPack gives a package whose libraries lie below /usr/lib a postinst and a postrm that run ldconfig. The
# libraries are private (found through run paths, not the loader's cache), and with a postrm dpkg keeps a
# removed package in state "rc" (the uninstall helper's "dpkg --remove" would not end clean): the package
# is made again without them. Any other maintainer script stays (and fails the check below).
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
if grep -qxE '\./(postinst|postrm)' <<<"$control"; then
  rebuilt=$(mktemp -d)
  dpkg-deb -R "$deb" "$rebuilt/tree"
  for script in postinst postrm; do
    [ -f "$rebuilt/tree/DEBIAN/$script" ] || continue
    if ! grep -vqxE '#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|\s*ldconfig|fi|' "$rebuilt/tree/DEBIAN/$script"; then
      rm "$rebuilt/tree/DEBIAN/$script"
    fi
  done
  compression=$(ar t "$deb" | sed -n 's/^data\.tar\.\?//p')
  case $compression in
    gz) compression=gzip ;; zst) compression=zstd ;; '') compression=none ;;
  esac
  dpkg-deb --root-owner-group -Z"$compression" --build "$rebuilt/tree" "$deb" >/dev/null
  rm -rf "$rebuilt"
fi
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
expect usr/share/man/man1/orvanecli.1.gz
expect usr/share/doc/orvane-connect/copyright
expect usr/share/doc/orvane-connect/changelog.gz
expect "$lib/PartnerKit.resources/intergo-core.min.js"
if find "$dir" -name '_fastclone*.so' -type f | grep -q .; then
  expect usr/lib/python3/dist-packages/_fastclone.abi3.so
fi
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for script in preinst postinst prerm postrm; do
  if grep -qx "\./$script" <<<"$control"; then
    echo "$deb has a $script maintainer script" >&2
    status=1
  fi
done
expect usr/share/applications/com.orvane.OrvaneConnect.desktop
expect usr/share/icons/hicolor/scalable/apps/com.orvane.OrvaneConnect.svg
expect usr/share/polkit-1/actions/com.orvane.OrvaneConnect.policy
# Unpacked, every ELF file (program, library, module) finds each library it needs in the package or the
# system, none in the build folder: the loader follows its run path, a folder named by its absolute path
# (the nautilus module's) is taken from the unpacked package, as once installed, and one that the package
# does not hold fails.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
elf_files=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' \n')" = 177ELF ] || continue
  elf_files=$((elf_files + 1))
  installed=${file#"$unpacked"}
  run_path=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
  folders=""
  IFS=: read -ra entries <<<"$run_path"
  for entry in "${entries[@]}"; do
    case $entry in
      '$ORIGIN'* | '${ORIGIN}'*) ;;
      /*)
        if [ -d "$unpacked$entry" ]; then
          folders+=${folders:+:}$unpacked$entry
        else
          echo "$installed has the run path $entry, which the package does not hold" >&2
          status=1
        fi ;;
      *) echo "$installed has the run path $entry" >&2; status=1 ;;
    esac
  done
  if [ -n "$folders" ]; then
    libraries=$(env LD_LIBRARY_PATH="$folders" ldd "$file" 2>&1 || true)
  else
    libraries=$(env -u LD_LIBRARY_PATH ldd "$file" 2>&1 || true)
  fi
  # A library found in the package's own folder on this machine came from an installed package, not this one.
  if grep -qE "not found|$dir/|=> /$lib/" <<<"$libraries"; then
    echo "$installed does not load from the package:" >&2
    grep -E "not found|$dir/|=> /$lib/" <<<"$libraries" >&2 || true
    status=1
  fi
done < <(find "$unpacked" -type f -print0)
[ "$elf_files" -gt 4 ] || { echo "$deb holds only $elf_files ELF files" >&2; status=1; }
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
# _fastclone's import needs cffi's backend.
dpkg-deb -f "$deb" Depends | grep -q python3-cffi-backend ||
  { echo "$deb does not depend on python3-cffi-backend" >&2; status=1; }
# Debian's checks of the real package (the test tree's uncompressed package of sanitized programs is not
# one to ship): no error.
if [ $contents_only = no ]; then
  lintian --fail-on error "$deb" >&2 || { echo "lintian reports errors for $deb" >&2; status=1; }
fi
echo "$(basename "$deb"): $(( $(stat -c %s "$deb") / 1048576 )) MiB" >&2
if [ $contents_only = yes ]; then
  rm -f "$deb"
elif [ $status -eq 0 ]; then
  echo "$deb"
fi
exit $status
