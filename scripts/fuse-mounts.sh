# Sourced by scripts/run.sh and its test: the one reading of the machine's FUSE mounts they share.

# fuse_mounts_below FOLDER: the mount points of the FUSE mounts below FOLDER (an absolute path, links
# resolved), one a line. findmnt's raw output writes a blank or another unsafe byte of a path as \xHH (a
# backslash as \x5c): each is decoded, so a printed path names the mount point itself.
fuse_mounts_below() {
  local root="${1%/}/" target type
  findmnt -rn -o TARGET,FSTYPE | while read -r target type; do
    case "$type" in fuse|fuse.*) ;; *) continue ;; esac
    target=$(printf '%b' "$target")
    case "$target" in "$root"*) printf '%s\n' "$target" ;; esac
  done
}
