#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the runner and the packer, packs the bundled
# example game (examples/caverns) and plays it. Without a display it plays its
# demonstration recording headless and says how it ended.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release --target zandor-run zandor-pack
./build/release/zandor-pack examples/caverns -o build/release/caverns.zgd
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/zandor-run build/release/caverns.zgd "$@"
else
  echo "no display: playing the demonstration recording headless (360 steps, 12 seconds of play)"
  ./build/release/zandor-run --headless --max-steps 360 --replay examples/caverns/demo.txt \
    build/release/caverns.zgd "$@"
  echo "the demonstration played to its end without an error"
fi
