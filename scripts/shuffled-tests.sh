#!/usr/bin/env bash
# Runs each test program of a build folder as whole processes, its tests in shuffled order, so that
# a test that depends on what ran before it (or leaves something behind for the next one) fails.
# Each program is split into shards run side by side; each shard is one process running its share
# of the tests in an order drawn from the seed.
#
#   bash scripts/shuffled-tests.sh build            # JOBS shards per program (default: every processor)
#   SHUFFLE_SEED=1234 bash scripts/shuffled-tests.sh build   # the order of an earlier run again
#
# A failing shard prints its log and the command that repeats it.
set -euo pipefail
build="${1:-build}"
jobs="${JOBS:-$(nproc)}"
seed="${SHUFFLE_SEED:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}"
logs="$build/shuffled"
rm -rf "$logs"
mkdir -p "$logs"
status=0
for program in "$build"/tests/*_tests; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  # A small program gains nothing from many processes.
  count="$("$program" --gtest_list_tests | grep -c '^  ' || true)"
  shards=$(( count / 40 ))
  [ "$shards" -ge 1 ] || shards=1
  [ "$shards" -le "$jobs" ] || shards="$jobs"
  pids=()
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" \
      timeout 1200 "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 \
      > "$logs/$name-$i.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for ((i = 0; i < shards; i++)); do
    if ! wait "${pids[$i]}"; then
      failed=1
      echo "== $name, shard $i of $shards, seed $seed: FAILED" >&2
      tail -n 200 "$logs/$name-$i.log" >&2
      echo "   to repeat: GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i $program --gtest_shuffle --gtest_random_seed=$seed" >&2
    fi
  done
  if [ "$failed" -eq 0 ]; then
    echo "== $name: $count tests in $shards shuffled processes (seed $seed) passed"
  else
    status=1
  fi
done
exit "$status"
