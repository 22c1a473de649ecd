#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each one with a fixed seed, so a run is
# reproducible: first every kept regression input (fuzz/regressions/<name>/, inputs that once
# crashed), then RUNS executions from the seed corpus (fuzz/corpus/<name>/).
# Usage: scripts/fuzz.sh [RUNS] [NAME...]   (default 20000 runs, every target)
#   scripts/fuzz.sh 1000000 image        the long run of one target (docs/fuzzing.md)
# FUZZ_SECONDS=3600 stops each target after that many seconds if RUNS are not done by then.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
limit=()
[ -n "${FUZZ_SECONDS:-}" ] && limit=(-max_total_time="$FUZZ_SECONDS")
shift || true
cmake --preset fuzz >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset fuzz -j1 $(printf -- '--target fuzz_%s ' "$@")
  targets=$(printf 'build/fuzz/fuzz/fuzz_%s ' "$@")
else
  cmake --build --preset fuzz
  targets=$(ls build/fuzz/fuzz/fuzz_*)
fi
status=0
for target in $targets; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  if [ -d "fuzz/regressions/$name" ] && ! "$target" -timeout=60 -rss_limit_mb=4096 fuzz/regressions/"$name"/* \
      >/dev/null 2>&1; then
    echo "fuzz: $name: a kept regression input fails again"; status=1
  fi
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "fuzz: $name ($runs runs)"
  if ! "$target" -seed=1 -runs="$runs" "${limit[@]}" -max_len=8192 -timeout=60 -rss_limit_mb=4096 \
      -artifact_prefix="$corpus/" "$corpus" > "$corpus.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 "$corpus.log"
    mkdir -p "fuzz/findings/$name" && cp "$corpus"/crash-* "$corpus"/timeout-* "$corpus"/oom-* \
      "fuzz/findings/$name/" 2>/dev/null || true
    status=1
  fi
  grep -E "^Done|stat::number_of_executed_units" "$corpus.log" | tail -1 || true
  grep -E "^#[0-9]+ +DONE" "$corpus.log" | tail -1 || true
  rm -rf "$corpus" "$corpus.log"
done
exit $status
