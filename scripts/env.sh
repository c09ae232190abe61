# Sourced by the entry-point scripts: the source root, the build folders and ccache settings that let a
# fresh clone in another folder reuse the cache.
ORVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$ORVANE_ROOT" CCACHE_NOHASHDIR=1
ORVANE_JOBS=${ORVANE_JOBS:-$(nproc)}

# orvane_configure BUILD_DIR [cmake args...]
orvane_configure() {
  local dir=$1; shift
  cmake -S "$ORVANE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${ORVANE_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
}
