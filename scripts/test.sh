#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the debug (sanitizer) configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset debug
cmake --build --preset debug
ctest --preset debug
