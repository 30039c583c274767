#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, AddressSanitizer + UBSan) and runs
# each on its committed seed corpus.
#
# Usage: scripts/fuzz.sh [--runs N] [--time SECONDS] [--no-build] [target...]
#   default: --runs 20000 for every target; with --time a target also stops after that long
#   e.g. scripts/fuzz.sh --runs 1000000 page_cipher_fuzzer
#
# New inputs go to build/fuzz/work/<target>/ (the committed seeds are only read), findings to
# build/fuzz/findings/<target>/. The script fails on the first target that reports a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=20000
seconds=
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --time) seconds="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

limit=(-runs="$runs")
[ -n "$seconds" ] && limit+=(-max_total_time="$seconds")

if [ "$build" = 1 ]; then
  "$root/scripts/setup.sh" fuzz
fi
bin="$root/build/fuzz/fuzz"
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$root"/fuzz/corpus/*/; do
    name="$(basename "$corpus")_fuzzer"
    [ -x "$bin/$name" ] && targets+=("$name")
  done
fi

# Leaks are findings too; the symbolizer names the lines of a report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

for target in "${targets[@]}"; do
  name=${target%_fuzzer}
  seeds="$root/fuzz/corpus/$name"
  work="$root/build/fuzz/work/$name"
  findings="$root/build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  args=("${limit[@]}" -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  echo "== $target ${limit[*]}"
  log="$root/build/fuzz/$name.log"
  if ! "$bin/$target" "${args[@]}" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$target: finding (input and log under $findings, $log)" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$log" || true
done
