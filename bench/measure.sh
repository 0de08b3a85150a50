# Shared by the benchmark scripts, sourced after they set `work` (their
# scratch folder) and `report_only`: the rounds, the medians, the ratios
# with their spread, and the goals.

# median NAME: the median of the times listed for NAME.
median() { sort -g "$work/t_$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# ratio A B: A / B to three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# round_ratios A B: the ratio of A's time to B's in each round, the median
# of them, and their interquartile range, as "MEDIAN [Q1-Q3]" to three
# decimals. A and B alternate within each round, so a slow spell of the
# machine falls on both of a round's times alike, and the spread of the
# ratios says how far the median can be trusted. The quartiles interpolate
# between the sorted ratios.
round_ratios() {
  paste "$work/t_$1" "$work/t_$2" | awk '{ print $1 / $2 }' | sort -g |
    awk '
      function at(q,   h, k) {
        h = (NR - 1) * q + 1; k = int(h)
        return k >= NR ? r[NR] : r[k] + (h - k) * (r[k + 1] - r[k])
      }
      { r[NR] = $1 }
      END { printf "%.3f [%.3f-%.3f]", at(0.5), at(0.25), at(0.75) }'
}
# add_times A B SUM: the list of SUM, each round's time of A plus B's.
add_times() {
  paste "$work/t_$1" "$work/t_$2" | awk '{ printf "%.6f\n", $1 + $2 }' > "$work/t_$3"
}

# ratio_median "MEDIAN [Q1-Q3]": the median alone, for goal.
ratio_median() { echo "${1%% *}"; }

# allowed_cores COUNT: the first COUNT of the cores this shell may run on
# (all of them if it may run on fewer), as a taskset list such as 4,5,6.
# Pinning within the cores the run was given, rather than to fixed ones,
# keeps a benchmark started on a few cores of a shared machine (`taskset
# -c 9-11 bench/run.sh`) off the cores it was kept from.
allowed_cores() {
  awk -v want="$1" '
    /^Cpus_allowed_list:/ {
      n = split($2, parts, ",")
      for (i = 1; i <= n && got < want; i++) {
        if (split(parts[i], ends, "-") == 1) ends[2] = ends[1]
        for (c = ends[1] + 0; c <= ends[2] + 0 && got < want; c++)
          list = list (got++ ? "," : "") c
      }
    }
    END { print list }' "/proc/$$/status"
}

# pin_to_cores CORES: holds this shell, and every command it starts from
# now on, to CORES (taskset's list, such as 0-2) where taskset can; says
# which. An empty CORES (no list of allowed cores) pins nothing. Pinning
# the shell, not each command, times no taskset start-up.
pin_to_cores() {
  if [ -n "$1" ] && taskset -c -p "$1" $$ > /dev/null 2>&1; then
    pinned="cores $1"
  else
    pinned="any core (taskset cannot pin this shell)"
  fi
}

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
# goal LABEL VALUE LIMIT [NOTE]: prints the figure against its limit, and
# NOTE (such as a ratio's interquartile range) beside it. A report-only
# run (a smoke run on small inputs) says "over" rather than MISSED: it
# checks only that the benchmark runs, and its figures are not held to the
# goals.
goal() {
  local verdict=ok
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v > l) }'; then
    verdict=MISSED
    [ "$report_only" -eq 0 ] || verdict="over (not checked)"
    missed=$((missed + 1))
  fi
  printf '  %-34s %8s %s (at most %s)  %s\n' "$1" "$2" "${4:-}" "$3" "$verdict"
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
