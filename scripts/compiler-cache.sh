# Sourced by test.sh and run.sh (with `here` set to the project folder):
# the compiler cache and reference data live under ~/.cache/lumf-viewer.
cache="${OV_CACHE_DIR:-$HOME/.cache/lumf-viewer}"
export CCACHE_DIR="$cache/ccache"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Clones in other folders (CI checks out a fresh one) share cached objects.
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1
# On a miss the compiler cache would first run the preprocessor over the unit
# to look it up a second time: about 0.4 s of CPU a header check and 1.3 s a
# batch, some 800 CPU-seconds of a build with an empty cache. In depend mode
# it takes the unit's headers from the compiler's dependency file instead.
export CCACHE_DEPEND=1
mkdir -p "$CCACHE_DIR"
