#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, then runs them all at
# once for a bounded time, so the whole run takes about FUZZ_SECONDS. Any
# crash, sanitizer report, broken property or hang fails the script; the
# input that caused it is left in <build>/findings/. The committed corpora
# are also replayed by the normal test suite (FuzzCorpus.* in ctest).
#   FUZZ_SECONDS   time for each target, all running side by side (default 50)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
set -eEuo pipefail
# A failing command says where it failed.
trap 'echo "run_fuzzers: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-50}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
# The same list of targets that CMake builds.
mapfile -t targets < <(grep -E '^[a-z0-9_]+$' tests/fuzz/targets.txt)

cmake -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLIX_FUZZ=ON -DVELLIX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
pids=()
# An interrupted run takes its fuzzers with it.
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
echo "fuzz: ${targets[*]} side by side for ${seconds}s"
for name in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay untouched.
  work="$build/corpus/$name"
  mkdir -p "$work"
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" \
    -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" \
    "$work" "tests/fuzz/corpus/$name" >"$build/findings/$name.log" 2>&1 &
  pids+=("$!")
done

# Every target is waited for, so none is left running after a failure.
failed=()
for i in "${!targets[@]}"; do
  name=${targets[i]}
  if wait "${pids[i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$name.log")
    echo "fuzz: $name: ${runs:-?} runs, no findings"
  else
    failed+=("$name")
    echo "fuzz: $name failed; the end of its log:"
    tail -n 40 "$build/findings/$name.log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzz: no findings"
