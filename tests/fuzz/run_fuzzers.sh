#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, then runs each for a
# bounded time. Any crash, sanitizer report, broken property or hang fails
# the script; the input that caused it is left in <build>/findings/.
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(text_reader listing split_command_line wildcard_match command_line)

cmake -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLIX_FUZZ=ON -DVELLIX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
failed=()
for name in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay untouched.
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" \
      -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" \
      "$work" "tests/fuzz/corpus/$name" >"$build/findings/$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/findings/$name.log"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/findings/$name.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz: no findings"
