#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each one briefly with a fixed seed,
# so a run is reproducible. Usage: scripts/fuzz.sh [runs per target] (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
status=0
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/${name#fuzz_}" ] && cp -r "fuzz/corpus/${name#fuzz_}/." "$corpus/"
  echo "fuzz: $name ($runs runs)"
  if ! "$target" -seed=1 -runs="$runs" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
      "$corpus" > "$corpus.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 "$corpus.log"; status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done
exit $status
