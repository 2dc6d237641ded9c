#!/usr/bin/env bash
# Installs what is needed, builds the viewer (no tests) and starts it on the
# built-in demo: a sample material, two objects, a sky and the default scene,
# which the build writes into build-demo/demo.
# Usage: ./run.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set); the viewer needs one to show its window." >&2
  exit 1
fi

./scripts/install-deps.sh

. ./scripts/compiler-cache.sh

build="${OV_DEMO_BUILD_DIR:-build-demo}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=OFF -DOV_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target lumf-viewer viewer-demo-data

demo="$here/$build/demo"
# Settings live in the build folder, so the user's own stay untouched; the
# first start points the material list at the demo's materials. The path is
# written in the escaped form Qt writes itself, which it reads back unchanged
# whatever letters the folder's name holds.
export XDG_CONFIG_HOME="$here/$build/home/config"
export XDG_DATA_HOME="$here/$build/home/data"
settings="$XDG_CONFIG_HOME/Orvane/Lumf Viewer.conf"
if [ ! -e "$settings" ]; then
  mkdir -p "$(dirname "$settings")"
  printf '[Materials]\nPath=%s\n' "$(./scripts/ini-value.pl "$demo/Data/Materials")" >"$settings"
fi

# The renderer keeps its environment-light caches in the working folder.
cd "$here/$build"
exec ./Main/lumf-viewer --disable-sig "--appdir=$demo" "$demo/Data/Materials/Demo Checker.lumf"
