# Sourced by the entry-point scripts: the source root, the build folders and ccache settings that let a
# fresh clone in another folder reuse the cache.
ORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$ORVANE_ROOT" CCACHE_NOHASHDIR=1
# The precompiled headers (cmake/OrvanePrecompiledHeaders.cmake) are cached only with these: ccache then
# keeps the precompiled header itself, and each source compiled with it.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
ORVANE_JOBS=${ORVANE_JOBS:-$(nproc)}

# orvane_configure BUILD_DIR [cmake args...]
# A new build folder is generated for Ninja, which starts a target's compiles without waiting for the
# targets it links; a folder configured before keeps the generator it was made with.
orvane_configure() {
  local dir=$1; shift
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
  fi
  cmake -S "$ORVANE_ROOT" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="${ORVANE_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
}
