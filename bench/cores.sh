#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What more cores would do for the hard families, from counts rather than times: each search
# runs with its threads planned as on a machine with N processors (SPANFOLD_BENCH_CORES, see
# read_problem_bench), all of them taking turns on this machine's cores, so that the search and
# its helpers do about the work against each other they would do on N real cores. With a core
# each, the search's thread is the one the run waits for, so its expansions tell the time.
#
# Usage: bench/cores.sh [BUILD_DIR] [INSTANCE ...]
# An INSTANCE is as for bench/threads.sh (zhang:20:1@7). Columns, for each count N:
#   search      expansions of the search's own thread
#   helpers     expansions of its N - 1 helpers
#   taken off   expansions the helpers took off the search: one thread's less the search's
#   wasted      helper expansions that took nothing off it: helpers less taken off
#   per helper  expansions taken off per helper expansion (1 when none is wasted)
#   time        the search's expansions against one thread's: the time N real cores would take
#               against one, where the search's thread runs at the speed it runs alone
# Environment: CORES (the counts, "1 2 4 8 16" by default; one thread always runs first, as the
# base), WORK (a folder to keep the generated instances in; by default a temporary one). A run
# of N threads takes about N / (this machine's processors) times as long as the search alone.
# "per helper" above 1 is possible: a subtree a helper finished may be met by the search more
# than once, through repeats and mirror images.
set -euo pipefail
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
shift || true
bench=$build/bench/read_problem_bench
generate=$build/bench/generate_instance
if [ ! -x "$bench" ] || [ ! -x "$generate" ]; then echo "build first: make bench" >&2; exit 2; fi
read -r -a counts <<<"${CORES:-1 2 4 8 16}"
for n in "${counts[@]}"; do
  if ! [[ $n =~ ^[1-9][0-9]{0,2}$ ]]; then
    echo "CORES must hold counts from 1 to 999, not '$n'" >&2
    exit 2
  fi
done

work=${WORK:-}
cleanup() { if [ -z "${WORK:-}" ] && [ -n "$work" ]; then rm -rf "$work"; fi; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -n "$work" ]; then mkdir -p "$work"; else work=$(mktemp -d); fi

instances=("$@")
if [ ${#instances[@]} -eq 0 ]; then
  instances=(zhang:20:1@7 zhang:22:1@7 zhang-union:11:24@7 zhang-union:12:24@7
             zhang-union:12:24@1)
fi

# shellcheck source=bench/instance_file.sh
source "$here/instance_file.sh"

# The search's expansions and the helpers', on one line, of a run planned for N processors.
expansionsOf() {
  local n=$1 file=$2 seed=$3 out search helpers
  if [ "$n" = 1 ]; then
    out=$(SPANFOLD_THREADS=1 "$bench" "$file" --solve "$seed")
  else
    out=$(SPANFOLD_BENCH_CORES=$n "$bench" "$file" --solve "$seed")
  fi
  search=$(awk '$1 == "expanded" { print $2 }' <<<"$out")
  helpers=$(awk '$1 == "helpers" { print $2 }' <<<"$out")
  printf '%s %s' "$search" "${helpers:-0}"
}

printf '%-26s %5s %12s %12s %12s %12s %10s %6s\n' instance cores search helpers "taken off" \
  wasted "per helper" time
for instance in "${instances[@]}"; do
  file=$(fileOf "$instance")
  seed=${instance#*@}
  read -r one _ <<<"$(expansionsOf 1 "$file" "$seed")"
  for n in "${counts[@]}"; do
    if [ "$n" = 1 ]; then
      search=$one helpers=0
    else
      read -r search helpers <<<"$(expansionsOf "$n" "$file" "$seed")"
    fi
    off=$((one - search))
    wasted=$((helpers - off))
    per=-
    if [ "$helpers" -gt 0 ]; then per=$(printf '%.2f' "$(echo "$off / $helpers" | bc -l)"); fi
    printf '%-26s %5s %12s %12s %12s %12s %10s %6.2f\n' "$instance" "$n" "$search" "$helpers" \
      "$off" "$wasted" "$per" "$(echo "$search / $one" | bc -l)"
  done
done
