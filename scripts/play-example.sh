#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the runner and the packer, packs the bundled
# example game and plays it. Without a display it plays headless for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release --target zandor-run zandor-pack
./build/release/zandor-pack examples/hello -o build/release/hello.zgd
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/zandor-run build/release/hello.zgd "$@"
else
  echo "no display: playing headless for 300 steps"
  exec ./build/release/zandor-run --headless --max-steps 300 build/release/hello.zgd "$@"
fi
