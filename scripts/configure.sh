#!/usr/bin/env bash
# Configures one of the two build folders with the options every script uses, so that ./play and
# ./test never undo each other's settings (and an older folder configured otherwise is set right):
#   scripts/configure.sh build        Release: the game, the tools, the tests and the benchmarks
#   scripts/configure.sh build-asan   RelWithDebInfo with address and undefined-behaviour checks: tests only,
#                                     with the developer tools built in (so their tests run both ways)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  build)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLSORT_SANITIZE=OFF -DBALLSORT_BENCH=ON -DBALLSORT_APP=ON \
          -DBALLSORT_DEV_TOOLS=OFF >/dev/null ;;
  build-asan)
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBALLSORT_SANITIZE=ON -DBALLSORT_BENCH=OFF \
          -DBALLSORT_APP=OFF -DBALLSORT_DEV_TOOLS=ON >/dev/null ;;
  *)
    echo "usage: scripts/configure.sh build|build-asan" >&2
    exit 2 ;;
esac
