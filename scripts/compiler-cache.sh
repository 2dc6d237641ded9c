# Sourced by test.sh and run.sh (with `here` set to the project folder):
# the compiler cache and reference data live under ~/.cache/lumf-viewer.
cache="${OV_CACHE_DIR:-$HOME/.cache/lumf-viewer}"
export CCACHE_DIR="$cache/ccache"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Clones in other folders (CI checks out a fresh one) share cached objects.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1
mkdir -p "$CCACHE_DIR"
