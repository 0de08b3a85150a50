# Shared by the benchmark scripts, sourced after they set `work` (their
# scratch folder) and `report_only`: the rounds, the medians and the goals.

# median NAME: the median of the times listed for NAME.
median() { sort -g "$work/t_$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# ratio A B: A / B to three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# run_rounds ROUNDS: runs every name of the caller's `commands` with its
# `run` function once a round, in turn forwards and backwards, so that a
# slow spell of the machine falls on all of them alike.
run_rounds() {
  local i k
  for c in "${commands[@]}"; do : > "$work/t_$c"; done
  for ((i = 0; i < $1; i++)); do
    if ((i % 2 == 0)); then
      for ((k = 0; k < ${#commands[@]}; k++)); do run "${commands[k]}"; done
    else
      for ((k = ${#commands[@]} - 1; k >= 0; k--)); do run "${commands[k]}"; done
    fi
  done
}

missed=0
# goal LABEL VALUE LIMIT: prints the figure against its limit. A report-only
# run (a smoke run on small inputs) says "over" rather than MISSED: it checks
# only that the benchmark runs, and its figures are not held to the goals.
goal() {
  local verdict=ok
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v > l) }'; then
    verdict=MISSED
    [ "$report_only" -eq 0 ] || verdict="over (not checked)"
    missed=$((missed + 1))
  fi
  printf '  %-34s %8s  (at most %s)  %s\n' "$1" "$2" "$3" "$verdict"
}

# end_with_verdict: says whether every goal was met; exits 1 on a miss
# unless only reporting. The goals hold on an idle machine: beside builds
# or other benchmarks the figures move, so a miss there says little.
end_with_verdict() {
  if [ "$report_only" -eq 1 ]; then
    echo "bench: report only: this run checks that the benchmark runs, not its goals" \
      "($missed figure(s) over)"
  elif [ "$missed" -eq 0 ]; then
    echo "bench: every goal met"
  else
    echo "bench: $missed goal(s) missed; the goals hold on an idle machine," \
      "so run it again with nothing else running before taking this as a fault" >&2
    exit 1
  fi
}
